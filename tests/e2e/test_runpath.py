"""Where the loader looks for the launcher's libraries: the RUNPATH of the
build-tree and the installed launcher has no empty entry, which would mean the
current directory, and reaches nothing outside the launcher's own folder."""

import os
import re
import shutil
import subprocess

import harness

_ENTRY = re.compile(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[(.*)\]")


def search_path(binary):
    """The entries of the binary's RUNPATH and RPATH, in order."""
    out = subprocess.run(["readelf", "-d", binary], stdout=subprocess.PIPE, check=True).stdout
    entries = []
    for line in out.decode().splitlines():
        found = _ENTRY.search(line)
        if found:
            entries += found.group(1).split(":")
    return entries


def assert_search_path_inside(test, binary, folder):
    """Every entry is a folder below $ORIGIN that lies in folder."""
    origin = os.path.dirname(os.path.realpath(binary))
    folder = os.path.realpath(folder)
    for entry in search_path(binary):
        test.assertRegex(entry, r"^\$(ORIGIN|\{ORIGIN\})(/|$)",
                         "%s: RUNPATH entry %r is not relative to the binary" % (binary, entry))
        place = os.path.normpath(re.sub(r"^\$(ORIGIN|\{ORIGIN\})", lambda _: origin, entry))
        test.assertTrue(place == folder or place.startswith(folder + os.sep),
                        "%s: RUNPATH entry %r reaches %s, outside %s" % (binary, entry, place, folder))


class RunpathTest(harness.KeptFolderTest):

    @classmethod
    def setUpClass(cls):
        cls.make_workdir("vl-runpath-")

    @classmethod
    def tearDownClass(cls):
        cls.drop_workdir()

    def test_build_tree(self):
        program = harness.options().program
        assert_search_path_inside(self, program, os.path.dirname(program))

    def test_install(self):
        course = os.path.join(self.root, "course")
        result = subprocess.run([shutil.which("cmake"), "--install", harness.options().build_dir,
                                 "--prefix", course], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=harness.WORK_TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stdout.decode(errors="replace"))
        assert_search_path_inside(self, os.path.join(course, "videolectures"), course)


if __name__ == "__main__":
    harness.main()

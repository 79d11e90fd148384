"""A lesson program that cannot be started is reported, and the launcher goes on."""

import harness
from harness import LESSONS, PAGE2, Course

MISSING = PAGE2[2]


class ErrorBoxTest(harness.DisplayTest):

    def test_missing_program_shows_error_box_and_launcher_goes_on(self):
        # The box's caption is the application title: the executable's name up
        # to its first dot, every letter after the first in lower case.
        rows = [
            ("videolectures", "videolectures"),
            ("VideoLECTURES.bin", "Videolectures"),
        ]
        for executable, title in rows:
            with self.subTest(executable=executable):
                course = Course(self.root, folder=executable.encode() + b"-course",
                                executable=executable,
                                lessons=[l for l in LESSONS if l != MISSING])
                launcher = self.start(course=course)
                self.assertEqual(self.display.wm_class(launcher.window)[-1], title)

                launcher.click_button(2, 2)
                box = self.display.find_window("the error box", pid=launcher.pid, name=title)
                self.assertEqual(self.display.property_bytes(box, "WM_NAME"), title.encode())
                self.display.wait_active(box)

                # The box is modal: a click on another lesson starts nothing.
                launcher.click_button(2, 1)
                self.display.wait_active(box)
                self.display.key("Return")
                harness.wait_for(lambda: box not in self.display.windows(pid=launcher.pid),
                                 "the error box to go")
                self.assertEqual(launcher.records(), [])

                launcher.click_button(2, 3)
                records = launcher.wait_records(1)
                self.assertEqual(len(records), 1)
                self.assertStarted(records[0], course, PAGE2[3], launcher)
                launcher.cleanup()


if __name__ == "__main__":
    harness.main()

"""Lesson buttons start their programs, by keyboard and by mouse."""

import os

import harness
from harness import PAGE1, PAGE1_FOCUS_ORDER, PAGE2, Course


def thread_names(pid):
    names = []
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                names.append(f.read().strip())
        except FileNotFoundError:
            pass  # ended meanwhile
    return names


class LaunchTest(harness.DisplayTest):

    def test_start_state_and_every_button_by_keyboard(self):
        launcher = self.start()
        course = launcher.course
        self.assertLessEqual({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"},
                             set(self.display.atoms(launcher.window, "_NET_WM_STATE")))
        self.assertEqual(self.display.wm_class(launcher.window)[-1], "videolectures")
        # The start-up thread ends with the first frame.
        harness.wait_for(lambda: "vl-startup" not in thread_names(launcher.pid),
                         "the start-up thread to end")

        # The second page is shown and the page control has the focus, so the
        # first Tab reaches that page's "Урок 1".
        expected = [PAGE2[n] for n in (1, 2, 3)] + [PAGE1[n] for n in PAGE1_FOCUS_ORDER]
        keys = [["Tab", "Return"], ["Tab", "Return"], ["Tab", "Return"],
                # From page 2's last button: the focus moves to page 1's first in order.
                ["ctrl+Tab", "Return"]] + [["Tab", "Return"]] * (len(PAGE1_FOCUS_ORDER) - 1)
        for i, (lesson, step) in enumerate(zip(expected, keys)):
            self.display.key(*step)
            records = launcher.wait_records(i + 1, what="%s after %s" % (lesson, "+".join(step)))
            self.assertEqual(len(records), i + 1, "more than one start for one key")
            self.assertStarted(records[i], course, lesson, launcher)

    def test_mouse_clicks_and_second_copy(self):
        # The recorders stay alive so that the second press meets a running first copy.
        launcher = self.start(env={"VL_RECORDER_STAY_MS": "30000"})
        course = launcher.course
        clicks = [
            ((2, 2), PAGE2[2]),
            (("tab", 1), None),
            ((1, 2), PAGE1[2]),  # "Урок 2" serves lesson 7's program
            ((1, 12), PAGE1[12]),
            ((1, 1), PAGE1[1]),
            ((1, 1), PAGE1[1]),
            (("tab", 2), None),
            ((2, 3), PAGE2[3]),
        ]
        started = 0
        for target, lesson in clicks:
            if target[0] == "tab":
                launcher.click_page_tab(target[1])
                continue
            with self.subTest(page=target[0], button=target[1]):
                launcher.click_button(*target)
                started += 1
                records = launcher.wait_records(started)
                self.assertEqual(len(records), started)
                self.assertStarted(records[-1], course, lesson, launcher)

        first, second = [r for r in launcher.records() if r.argv0 == course.path(PAGE1[1])]
        self.assertNotEqual(first.pid, second.pid)
        self.assertIsNotNone(harness.process_state(first.pid), "first copy should still run")

    def test_course_folder_with_awkward_names(self):
        folders = [
            "курс с пробелами; $(touch pwned) 'q\"".encode(),
            b"back`touch pwned`tick & \\ * ? [x] > out | tee pwned",
            b"not-utf8-\xff\xfe name",
        ]
        for folder in folders:
            with self.subTest(folder=folder):
                root = os.path.join(os.fsencode(self.root), b"%d" % folders.index(folder))
                os.mkdir(root)
                course = Course(root, folder=folder)
                launcher = self.start(course=course)
                launcher.click_button(2, 1)
                record = launcher.wait_records(1)[0]
                self.assertStarted(record, course, PAGE2[1], launcher)
                launcher.cleanup()

        planted = [os.path.join(d, f) for d, _, files in os.walk(os.fsencode(self.workdir))
                   for f in files if f in (b"pwned", b"out")]
        self.assertEqual(planted, [])


if __name__ == "__main__":
    harness.main()

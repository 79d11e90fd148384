"""Every way of ending the launcher ends it with exit code 0 and leaves lessons running."""

import os
import signal

import harness
from harness import PAGE2


def menu_exit(launcher):
    launcher.display.key("F10", "Right", "Right", "Return")


def file_menu_exit(launcher):
    # Return on "ФАЙЛ" opens its menu on the first item, "ВЫХОД".
    launcher.display.key("F10", "Return")
    harness.wait_for(lambda: len(launcher.display.windows(pid=launcher.pid)) > 1,
                     "the file menu to open")
    launcher.display.key("Return")


def menu_exit_click(launcher):
    items = launcher.menu_bar_items()
    if len(items) != 3:
        raise AssertionError("expected three captions on the menu bar, found %r" % items)
    left, right = items[2]
    _, y = launcher.client_to_screen(0, 0)
    launcher.display.click((left + right) // 2, y - launcher.menu_bar_height() // 2)


def close_request(launcher):
    launcher.display.close_request(launcher.window)


def alt_f4(launcher):
    launcher.display.key("alt+F4")


def signal_to(sig, group=False):
    def send(launcher):
        if group:
            os.killpg(launcher.pid, sig)
        else:
            os.kill(launcher.pid, sig)
    return send


class ExitTest(harness.DisplayTest):

    def test_ways_to_end(self):
        rows = [
            ("menu ВЫХОД by keyboard", menu_exit, 0),
            ("ФАЙЛ > ВЫХОД by keyboard", file_menu_exit, 0),
            ("menu ВЫХОД by mouse", menu_exit_click, 0),
            ("close request", close_request, 0),
            ("Alt+F4", alt_f4, 0),
            ("SIGTERM", signal_to(signal.SIGTERM), 0),
            ("SIGHUP to the process group", signal_to(signal.SIGHUP, group=True), 0),
            ("SIGINT", signal_to(signal.SIGINT), 0),
            ("SIGKILL", signal_to(signal.SIGKILL), -signal.SIGKILL),
        ]
        for name, end, code in rows:
            with self.subTest(name):
                launcher = self.start(env={"VL_RECORDER_STAY_MS": "60000"})
                launcher.click_button(2, 1)
                lesson = launcher.wait_records(1)[0]

                end(launcher)
                self.assertEqual(launcher.wait_exit(), code)
                self.assertNotIn(harness.process_state(lesson.pid), (None, "Z"),
                                 "the lesson program ended with the launcher")
                launcher.cleanup()

    def test_ended_lesson_is_reaped_while_launcher_runs(self):
        launcher = self.start(env={"VL_RECORDER_STAY_MS": "200"})
        launcher.click_button(2, 1)
        launcher.click_button(2, 2)
        for record in launcher.wait_records(2):
            harness.wait_for(lambda: harness.process_state(record.pid) is None,
                             "lesson %d to be reaped (state %s)"
                             % (record.pid, harness.process_state(record.pid)))
        self.assertIsNone(launcher.proc.poll(), "the launcher should still run")


if __name__ == "__main__":
    harness.main()

"""The About window opens from the menu, closes with its button, and ends with the program."""

import harness
from harness import ABOUT_TITLE


class AboutTest(harness.DisplayTest):

    def open_about(self, launcher):
        self.display.wait_active(launcher.window)
        self.display.key("F10", "Right", "Return")
        about = self.display.find_window("the About window", pid=launcher.pid, name=ABOUT_TITLE)
        self.display.wait_active(about)
        return about

    def test_show_hide_show_and_close_main_window(self):
        launcher = self.start()
        about = self.open_about(launcher)
        self.assertEqual(self.display.wm_class(about)[-1], "videolectures")

        # "Закрыть" has the focus, so Return hides the window and the main
        # window becomes active again.
        self.display.key("Return")
        harness.wait_for(lambda: not self.display.is_mapped(about), "the About window to hide")
        self.display.wait_active(launcher.window)
        self.assertIsNone(launcher.proc.poll())

        # Shown again it is the same window, not a second one.
        self.assertEqual(self.open_about(launcher), about)

        self.display.close_request(launcher.window)
        self.assertEqual(launcher.wait_exit(), 0)

    def test_menu_brings_a_covered_about_window_to_the_front(self):
        launcher = self.start()
        about = self.open_about(launcher)

        def above(upper, lower):
            order = self.display.stacking()
            return upper in order and lower in order and order.index(upper) > order.index(lower)
        self.display.activate(launcher.window)
        self.display.wait_active(launcher.window)
        harness.wait_for(lambda: above(launcher.window, about),
                         "the main window to cover the About window")
        self.assertTrue(self.display.is_mapped(about))

        self.display.key("F10", "Right", "Return")
        self.display.wait_active(about)
        harness.wait_for(lambda: above(about, launcher.window), "the About window on top")
        self.assertEqual(self.display.windows(pid=launcher.pid, name=ABOUT_TITLE), [about])


if __name__ == "__main__":
    harness.main()

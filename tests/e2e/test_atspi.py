"""What a screen reader sees over AT-SPI, and a lesson started through it."""

import sys

import harness
from harness import ABOUT_TITLE, PAGE1
import desktop_support
from desktop_support import CLOCK_TEXT

# The bridge follows the session's screen-reader setting; no screen reader runs here.
ACCESSIBLE = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "NO_AT_BRIDGE": "0"}
PAGE_CAPTIONS = ["Уроки к лаб. работам", "Уроки к курсовой работе"]


class AtspiTest(harness.DisplayTest):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.atspi = desktop_support.Atspi(cls.display.env)
        cls.at = cls.atspi.pyatspi

    app = None

    def start_accessible(self):
        launcher = self.start(env=ACCESSIBLE)
        self.app = self.atspi.application(launcher.pid)
        return launcher, self.app

    def record_failure(self):
        super().record_failure()
        if self.app is not None:
            try:
                print("\naccessible tree:\n" + self.atspi.tree(self.app), file=sys.stderr)
            except Exception as e:
                print("\nno accessible tree: %s" % e, file=sys.stderr)

    def test_lesson_started_through_page_tab_and_button_actions(self):
        launcher, app = self.start_accessible()
        self.assertEqual(app.name, "videolectures")

        tab_list = self.atspi.find(app, self.at.ROLE_PAGE_TAB_LIST)
        tabs = [tab_list.getChildAtIndex(i) for i in range(tab_list.childCount)]
        self.assertEqual([t.name for t in tabs], PAGE_CAPTIONS)
        self.assertEqual({t.getRole() for t in tabs}, {self.at.ROLE_PAGE_TAB})
        self.assertEqual(["selected" in self.atspi.states(t) for t in tabs], [False, True])
        self.assertEqual([b.name for b in self.atspi.find_all(tab_list, self.at.ROLE_PUSH_BUTTON,
                                                              showing=True)],
                         ["Урок 1", "Урок 2", "Урок 3"])

        self.atspi.do(tabs[0], "Press")
        harness.wait_for(lambda: ["selected" in self.atspi.states(t) for t in tabs] == [True, False],
                         "the first page's tab to be selected")
        lesson = self.atspi.find(tabs[0], self.at.ROLE_PUSH_BUTTON, "Урок 4", showing=True)
        self.assertIn("Press", self.atspi.actions(lesson))
        self.assertEqual(launcher.records(), [])
        self.atspi.do(lesson, "Press")

        records = launcher.wait_records(1)
        self.assertEqual(len(records), 1)
        self.assertStarted(records[0], launcher.course, PAGE1[4], launcher)

    def test_clock_follows_the_time_and_about_window_reads_and_closes(self):
        launcher, app = self.start_accessible()

        def clocks():
            return [a for a in self.atspi.find_all(app, self.at.ROLE_LABEL, showing=True)
                    if CLOCK_TEXT.match(a.name)]
        clock = harness.wait_for(lambda: len(clocks()) == 1 and clocks()[0], "one clock")
        first = clock.name
        # The screen reader hears of each new second without asking.
        event = self.atspi.wait_event(
            "object:property-change:accessible-name",
            lambda e: e.source.getRole() == self.at.ROLE_LABEL and CLOCK_TEXT.match(e.source.name)
            and e.source.name != first,
            "the clock to tell a new time")
        self.assertNotEqual(event.source.name, first)

        about_item = self.atspi.find(app, self.at.ROLE_MENU_ITEM, "О ПРОГРАММЕ")
        self.atspi.do(about_item, "Press")
        about = self.atspi.find(app, self.at.ROLE_FRAME, ABOUT_TITLE, showing=True)
        labels = [a.name for a in self.atspi.find_all(about, self.at.ROLE_LABEL)]
        self.assertEqual(len(labels), 2, labels)
        self.assertEqual(labels[0], 'Видеолекции по дисциплине \n"Велтоника"')
        self.assertTrue(labels[1].startswith('Автор к.т.н., доцент кафедры "КСиМД" \n'
                                             'Тальмирова Р.Д.,\ne-mail: '), labels[1])
        self.display.find_window("the About window", pid=launcher.pid, name=ABOUT_TITLE)

        close = self.atspi.find(about, self.at.ROLE_PUSH_BUTTON, "Закрыть")
        self.atspi.do(close, "Press")
        harness.wait_for(lambda: not self.display.windows(pid=launcher.pid, name=ABOUT_TITLE),
                         "the About window to be hidden")
        self.assertIsNone(launcher.proc.poll())
        self.assertEqual(launcher.records(), [])


if __name__ == "__main__":
    desktop_support.require("dbus-daemon", "/usr/libexec/at-spi-bus-launcher")
    harness.main()

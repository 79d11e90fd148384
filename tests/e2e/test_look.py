"""The menu bar, an open drop-down and the main window's fixed colours on screen."""

import harness

HOT_FILL, HOT_FRAME = (182, 189, 210), (10, 36, 106)
OPEN_FILL, OPEN_FRAME = (192, 192, 192), (128, 128, 128)
DROP_FRAME, DROP_STRIP, WHITE = (102, 102, 102), (216, 216, 209), (255, 255, 255)
PANEL_OUTLINE = (215, 216, 184)


class LookTest(harness.DisplayTest):

    def test_menu_bar_and_drop_down(self):
        launcher = self.start()
        items = launcher.menu_bar_items()
        self.assertEqual(len(items), 3, "three captions on the menu bar")
        x, y, _, _ = self.display.geometry(launcher.window)
        height = launcher.menu_bar_height()
        middle = y + height // 2

        # Under the pointer: the blue box around "О ПРОГРАММЕ".
        left, right = items[1]
        self.display.run(["xdotool", "mousemove", str((left + right) // 2), str(middle)])

        def hot_box():
            shot = self.display.screenshot(left - 15, y, right - left + 30, height)
            row = [shot.pixel(left - 15 + c, middle) for c in range(shot.width)]
            return HOT_FILL in row and HOT_FRAME in row
        harness.wait_for(hot_box, "the hot box on the menu bar")

        # Opened: "ФАЙЛ" in the silver box, its drop-down framed below it.
        left, right = items[0]
        self.display.click((left + right) // 2, middle)

        def open_box():
            shot = self.display.screenshot(x, y, right - x + 15, height)
            row = [shot.pixel(x + c, middle) for c in range(shot.width)]
            return OPEN_FILL in row and OPEN_FRAME in row
        harness.wait_for(open_box, "the opened box on the menu bar")

        def drop_down():
            shot = self.display.screenshot(x, y + height, 300, 80)
            for r in range(shot.height):
                for c in range(shot.width):
                    if shot.pixel(x + c, y + height + r) == DROP_FRAME:
                        return shot, x + c, y + height + r
            return None
        shot, fx, fy = harness.wait_for(drop_down, "the drop-down's frame")
        # Inside the frame: the left margin and image column make one strip, white at the top.
        self.assertEqual(shot.pixel(fx + 1, fy + 1 + 6), DROP_STRIP)
        self.assertEqual(shot.pixel(fx + 9, fy + 1 + 6), DROP_STRIP)
        self.assertEqual(shot.pixel(fx + 30, fy + 1), WHITE)

        # The item under the pointer: the blue box across the inner width.
        self.display.run(["xdotool", "mousemove", str(fx + 40), str(fy + 10)])

        def item_box():
            s = self.display.screenshot(fx, fy, 120, 25)
            colours = {s.pixel(fx + c, fy + r) for r in range(s.height) for c in range(s.width)}
            return HOT_FILL in colours and HOT_FRAME in colours
        harness.wait_for(item_box, "the hot item in the drop-down")

        self.display.key("Escape", "Escape")
        self.display.close_request(launcher.window)
        self.assertEqual(launcher.wait_exit(), 0)

    def test_window_colours(self):
        launcher = self.start()
        cx, cy, width, height = launcher.client_rect()
        shot = self.display.screenshot(cx, cy, width, height)
        # The page area, the panel's outline along its top edge right of the clock,
        # and the photograph filling the right part of the window.
        self.assertEqual(shot.pixel(cx + 12 + 30 + 5, cy + 32 + 450), harness.PAGE_COLOR)
        self.assertEqual(shot.pixel(cx + width - 100, cy + height - 33), PANEL_OUTLINE)
        self.assertEqual(shot.pixel(cx + width - 100, cy + height - 1), PANEL_OUTLINE)
        photo = {shot.pixel(cx + width - 1 - d, cy + height // 2) for d in range(0, 400, 10)}
        self.assertGreater(len(photo), 5, "the photograph shows at the right")
        self.display.close_request(launcher.window)
        self.assertEqual(launcher.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()

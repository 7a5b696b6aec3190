/* Watches an X screen (Xvfb) for a program's first paint, for bench/window_start.py.
 *
 *   tallowind_paint_probe [min_colors] [skip_top_px]
 *
 * Polls the root window every 10 ms. A frame counts as painted when the area below the top
 * `skip_top_px` rows (default 60: a menu bar painted by the toolkit before the page is no page)
 * shows at least `min_colors` distinct colors (default 12: text, which an empty or plain
 * background does not have). Prints "ready" once connected, then on the first painted frame the
 * CLOCK_MONOTONIC time of the poll that saw it, in seconds, and exits 0. Exits 1 after 60 s.
 */

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Distinct colors among the sampled pixels, counted up to `limit`. */
static int distinct_colors(XImage* image, int top, int limit) {
  enum { kSlots = 4096 };
  static uint32_t slots[kSlots];
  static unsigned char used[kSlots];
  memset(used, 0, sizeof used);
  int count = 0;
  for (int y = top; y < image->height; y += 2) {
    for (int x = 0; x < image->width; x += 2) {
      const uint32_t pixel = (uint32_t)XGetPixel(image, x, y) & 0xFFFFFFu;
      uint32_t h = (pixel * 2654435761u) >> 20;
      while (used[h] && slots[h] != pixel) h = (h + 1) & (kSlots - 1);
      if (!used[h]) {
        used[h] = 1;
        slots[h] = pixel;
        if (++count >= limit) return count;
      }
    }
  }
  return count;
}

int main(int argc, char** argv) {
  const int min_colors = argc > 1 ? atoi(argv[1]) : 12;
  const int skip_top = argc > 2 ? atoi(argv[2]) : 60;
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  printf("ready\n");
  fflush(stdout);
  const double start = now();
  while (now() - start < 60.0) {
    const double seen = now();
    XImage* image = XGetImage(display, root, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height, AllPlanes,
                              ZPixmap);
    if (image != NULL) {
      const int colors = distinct_colors(image, skip_top, min_colors);
      XDestroyImage(image);
      if (colors >= min_colors) {
        printf("%.6f\n", seen);
        fflush(stdout);
        XCloseDisplay(display);
        return 0;
      }
    }
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
  XCloseDisplay(display);
  return 1;
}

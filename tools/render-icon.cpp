// Writes our application icon as a PNG of the given size: tallowind-render-icon <size> <file.png>.
// A build step: the desktop entry's icon is the window icon's picture drawn larger.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/app_config.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tallowind-render-icon <size> <file.png>\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "size must be 16 to 1024\n");
    return 2;
  }
  const auto pixels = tallowind::app::app_icon_rgba(size);
  std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path());
  GdkPixbuf* image =
      gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4, nullptr, nullptr);
  GError* error = nullptr;
  const bool ok = gdk_pixbuf_save(image, argv[2], "png", &error, nullptr);
  g_object_unref(image);
  if (!ok) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[2], error ? error->message : "unknown");
    if (error) g_error_free(error);
    return 1;
  }
  return 0;
}

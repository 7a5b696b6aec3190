#pragma once
// The page's downloads in the window: a file the page offers is saved where the save dialog says,
// and the page hears how it ended through "download-ended".

#include <webkit2/webkit2.h>

namespace tallowind::app {
class Frame;
}
namespace tallowind::bridge {
class Outlet;
}

namespace tallowind::platform {

// Takes over a download the web context started. One from another view than `own_view` is
// cancelled. Otherwise the save dialog (`frame.choose_path`) suggests the page's file name, and
// `outlet` hears once how it ended: saved, cancelled, or failed with the system's text. `frame` and
// `outlet` must outlive the download.
void start_download(WebKitDownload* download, WebKitWebView* own_view, app::Frame& frame, bridge::Outlet& outlet);

}  // namespace tallowind::platform

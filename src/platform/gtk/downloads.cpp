/*
 * Takes over a download that the page started and sees it through to a single report for the page.
 * The origin check comes first: a download from another view is cancelled before any state or
 * handler is attached to it. A DownloadState is hung on the download object and owned by it, and
 * the three signal handlers reach it through state_of. "decide-destination" records the suggested
 * name and asks the frame for a path. "failed" and "finished" each emit one "download-ended"
 * event, and the shared ended flag makes sure only the first of them is reported.
 */
#include "platform/gtk/downloads.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "app/frame.h"
#include "bridge/outlet.h"

namespace tallowind::platform {

namespace {

// How a download ended, as the page reads it from the "download-ended" event.
constexpr const char* kDownloadEndedEvent = "download-ended";

// What the frame keeps on a download while it runs: where to ask and report, the page's file name
// and whether it has ended.
struct DownloadState {
  app::Frame* frame;
  bridge::Outlet* outlet;
  std::string file_name;
  // WebKit emits "finished" after "failed" for the same download, so without this flag a failed
  // download would also be reported as saved.
  bool ended = false;
};

// Only valid on downloads that went through start_download past the origin check, since only those
// carry the data under this key.
DownloadState& state_of(WebKitDownload* download) {
  return *static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), "tallowind-download"));
}

}  // namespace

void start_download(WebKitDownload* download, WebKitWebView* own_view, app::Frame& frame, bridge::Outlet& outlet) {
  // Only the page of our own origin may save files.
  if (webkit_download_get_web_view(download) != own_view) {
    // No state is attached and no handler is connected, so nothing is ever reported for a
    // cancelled foreign download.
    webkit_download_cancel(download);
    return;
  }
  // The download owns the state and the destroy notify deletes it with the download, so handlers
  // never outlive their state.
  g_object_set_data_full(G_OBJECT(download), "tallowind-download", new DownloadState{&frame, &outlet, {}, false},
                         [](gpointer p) { delete static_cast<DownloadState*>(p); });
  webkit_download_set_allow_overwrite(download, TRUE);  // the save dialog has asked already
  // Returning TRUE tells WebKit that the destination is being handled here; the download waits
  // until it gets set_destination or cancel.
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload* d, const gchar* suggested, gpointer) -> gboolean {
                     DownloadState& state = state_of(d);
                     state.file_name = suggested ? suggested : "";
                     app::DialogOptions options;
                     options.kind = app::DialogOptions::Kind::save_file;
                     options.default_path = state.file_name;
                     // The answer may come after this handler returns, so the extra reference
                     // keeps d alive until the callback's unref.
                     g_object_ref(d);
                     state.frame->choose_path(options, [d](std::optional<std::string> path) {
                       if (!path) {
                         webkit_download_cancel(d);
                       } else if (gchar* uri = g_filename_to_uri(path->c_str(), nullptr, nullptr)) {
                         webkit_download_set_destination(d, uri);
                         g_free(uri);
                       } else {
                         webkit_download_cancel(d);
                       }
                       g_object_unref(d);
                     });
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* d, GError* error, gpointer) {
                     DownloadState& state = state_of(d);
                     if (state.ended) return;
                     state.ended = true;
                     // A refused save dialog cancels the download, and that cancellation arrives
                     // here with CANCELLED_BY_USER, so the page hears "cancelled" and not
                     // "failed".
                     const bool cancelled = error != nullptr && error->domain == WEBKIT_DOWNLOAD_ERROR &&
                                            error->code == WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER;
                     nlohmann::json report = nlohmann::json::object();
                     report["fileName"] = state.file_name;
                     report["status"] = cancelled ? "cancelled" : "failed";
                     // The fallback text covers a failure that comes without a GError.
                     if (!cancelled) report["message"] = error ? error->message : "The file could not be saved.";
                     state.outlet->emit(kDownloadEndedEvent, report);
                   }),
                   nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* d, gpointer) {
                     DownloadState& state = state_of(d);
                     if (state.ended) return;
                     state.ended = true;
                     nlohmann::json report = nlohmann::json::object();
                     report["fileName"] = state.file_name;
                     report["status"] = "saved";
                     state.outlet->emit(kDownloadEndedEvent, report);
                   }),
                   nullptr);
}

}  // namespace tallowind::platform

#include "app/tool/qt/viewertool.h"

#include "htmlengine/fonts.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/tool/book_argument.h"
#include "app/tool/command.h"
#include "viewer/pageviewer.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/qt/qt_platform.h"
#include "platform/text1252.h"

namespace htmlengine {

void ApplyViewerToolOptions(TPageViewer& viewer, const TViewerToolOptions& options) {
    viewer.SetFixedMetrics(options.fixedMetrics);
    viewer.SetDefFontName(options.font);
    viewer.SetDefFontSize(options.fontSize);
    viewer.SetViewImages(options.images);
}

namespace {

// A message whose text is UTF-8 already.
struct NativeMessage {
    std::string text;
};

}  // namespace

int RunOnToolPage(const TViewerToolOptions& options, int width, int height,
                  const std::function<int(TPageViewer& viewer)>& use) {
    platform::qt::InstallImageDecoder();
    TStderrServices services;
    platform::SetServices(&services);
    int status = 0;
    try {
        TPageViewer viewer;
        SetViewerClientSize(viewer, width, height);
        ApplyViewerToolOptions(viewer, options);
        const std::string file = ToolPageFile(options);
        try {
            viewer.LoadFromFile(file);
        } catch (const platform::EParseError& e) {
            // What was read is shown, so it is drawn or printed; the page is still reported as
            // broken.
            std::fprintf(stderr, "%s\n", e.Message().c_str());
            status = 1;
        } catch (const platform::EInOutError& e) {
            // The viewer names the file as it was handed over, a native path in UTF-8 already;
            // the engine's Windows-1252 messages are the others.
            throw NativeMessage{e.Message()};
        }
        status = std::max(status, use(viewer));
    } catch (const NativeMessage& m) {
        std::fprintf(stderr, "%s\n", m.text.c_str());
        status = 1;
    } catch (const platform::EPagivoxError& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        status = 1;
    }
    platform::SetServices(nullptr);
    return status;
}

void SetViewerClientSize(TPageViewer& viewer, int width, int height) {
    // The surface is smaller than the viewer by the scroll bars and the frame; a horizontal bar
    // may come or go with the width, so the size is corrected until it holds.
    viewer.SetBorderStyle(TBorderStyle::bsNone);
    viewer.setAttribute(Qt::WA_DontShowOnScreen);
    viewer.resize(width, height);
    viewer.show();
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        TThumbScrollBox* box = viewer.ScrollBox();
        const int dw = width - box->ClientWidth();
        const int dh = height - box->ClientHeight();
        if (dw == 0 && dh == 0) break;
        viewer.resize(viewer.width() + dw, viewer.height() + dh);
    }
}

}  // namespace htmlengine

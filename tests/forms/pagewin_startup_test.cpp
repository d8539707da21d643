// The page window as the frame makes it, on a book whose presentation page is missing: the
// failed load is reported in the error box and the window is there all the same, at start-up
// and for the frame's new-window command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <memory>

#include "viewer/pageviewer.h"
#include "pagewin/tform1.h"
#include "platform/files.h"
#include "support/recording_services.h"
#include "book/descriptor.h"
#include "shell/tmain.h"

namespace pw = pagivox::pagewin;
namespace sh = pagivox::shell;

namespace {

const std::string kNoCover = PAGIVOX_FIXTURES "/pagewin/nocover/";

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class PageWindowStartUpTest : public ::testing::Test {
protected:
    void Open(const std::string& folder) {
        platform::files::SetProgramDir(folder);
        sh::TMain::Options options;
        options.splashMs = 0;
        frame = std::make_unique<sh::TMain>(options);
        frame->resize(800, 600);
        frame->show();
        frame->Start();
        QApplication::processEvents();
    }

    void TearDown() override {
        frame.reset();
        sh::SetTitles({});
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& m : services.messages) texts.push_back(m.text);
        return texts;
    }

    platform::RecordingServices services;
    platform::ScopedServices scoped{services};
    std::unique_ptr<sh::TMain> frame;
};

TEST_F(PageWindowStartUpTest, MissingPresentationPageStillGivesThePageWindow) {
    Open(kNoCover);
    const std::string error = "Can't locate file: " + kNoCover + "p0.htm";
    EXPECT_EQ(Messages(), std::vector<std::string>{error});
    ASSERT_EQ(frame->PageWindows().size(), 1);
    pw::TForm1* first = frame->PageWindows()[0];
    EXPECT_EQ(first->objectName(), "Form1");
    EXPECT_EQ(first->Viewer->CurrentFile(), "");
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(first->parentWidget())->isMaximized());

    // It is a working page window: the next page loads into it.
    QTest::mouseClick(first->ButNextPag, Qt::LeftButton);
    EXPECT_EQ(FileName(first->Viewer->CurrentFile()), "P1.HTM");
    EXPECT_EQ(first->gotoPage->text().toStdString(), "2");

    // A new window on the presentation page meets the same error and is made as well; the
    // creation itself did not fail, so there is no warning 115.
    services.ClearRecord();
    frame->OpenClick();
    EXPECT_EQ(Messages(), std::vector<std::string>{error});
    EXPECT_EQ(frame->PageWindows().size(), 2);
    EXPECT_EQ(frame->WindowCounter, 1);
}

}  // namespace

// Started from the event loop, a small first page is read before the frame's first paint, a large
// one after it (and well before the wait for a paint that never comes runs out).
TEST_F(PageWindowStartUpTest, SmallFirstPageAtOnceLargeOneAfterTheFramesFirstPaint) {
    struct Case {
        std::size_t bytes;
        bool atOnce;
    };
    for (const Case c : {Case{2000, true}, Case{sh::TMain::kStartAtOnceBytes + 1, false}}) {
        SCOPED_TRACE(c.bytes);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        std::ofstream(folder + "PUB1.PUB", std::ios::binary) << "Book\r\nFirst\r\nSecond\r\n";
        std::ofstream(folder + "P0.HTM", std::ios::binary) << "<p>" << std::string(c.bytes - 3, 'x');
        std::ofstream(folder + "P1.HTM", std::ios::binary) << "<p>two";
        std::ofstream(folder + "WF_.BMP", std::ios::binary);
        platform::files::SetProgramDir(folder);
        sh::TMain::Options options;
        options.splashMs = 0;
        frame = std::make_unique<sh::TMain>(options);
        frame->resize(800, 600);
        frame->show();
        frame->StartFromEventLoop();
        EXPECT_EQ(frame->PageWindows().size(), c.atOnce ? 1 : 0);
        QElapsedTimer waited;
        waited.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->PageWindows().isEmpty(); }, 5000));
        EXPECT_LT(waited.elapsed(), sh::TMain::kFirstPaintWaitMs);
        ASSERT_EQ(frame->PageWindows().size(), 1);
        EXPECT_EQ(FileName(frame->PageWindows()[0]->Viewer->CurrentFile()), "P0.HTM");
        frame.reset();
        sh::SetTitles({});
    }
}

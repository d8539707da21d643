// Selecting, copying and zooming in TPageViewer, driven with the mouse and keys on Qt's offscreen
// platform. The viewer measures with the fixed metrics (12 points: characters 8 pixels wide,
// lines 20 pixels high) and keeps its 10-pixel margin, so places on the page are worked out by
// hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "support/recording_services.h"
#include "viewer/pageviewer.h"

namespace htmlengine {
namespace {

// Block 0 is the first line's section; the paragraph gap below it is 14 twelfths of 12 points.
const char* kPage =
    "<p>Hello brave world</p>"
    "<p>See <a href=\"p2.htm\">the next page</a> now</p>"
    "<table><tr><td>A1<td>B1</table>";

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer = std::make_unique<TPageViewer>();
        viewer->SetFixedMetrics(true);
        viewer->resize(500, 400);
        viewer->show();
        viewer->OnHotSpotClick = [this](TPageViewer*, const std::string& src, bool& handled) {
            clicked.push_back(src);
            handled = true;
        };
        viewer->LoadFromBuffer(kPage);
        QApplication::processEvents();
    }
    QWidget* Surface() const { return viewer->ScrollBox()->viewport(); }
    // The client point over the left part of character k of text box b's first line.
    QPoint Char(int b, int k) const {
        const TTextBox& box = viewer->TextBoxes()[static_cast<std::size_t>(b)];
        const double z = viewer->Zoom() / 100.0;
        return QPoint(static_cast<int>((TPageViewer::kMargin + box.X + 8 * k + 2) * z) -
                          viewer->ScrollBox()->horizontalScrollBar()->value(),
                      static_cast<int>((box.Y + 5) * z) - viewer->ScrollBox()->verticalScrollBar()->value());
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Surface(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Surface(), (from + to) / 2);
        QMouseEvent move(QEvent::MouseMove, to, Surface()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Surface(), &move);
        QTest::mouseRelease(Surface(), Qt::LeftButton, Qt::NoModifier, to);
    }

    platform::RecordingServices services;
    platform::ScopedServices scoped{services};
    std::unique_ptr<TPageViewer> viewer;
    std::vector<std::string> clicked;
};

TEST_F(SelectionTest, DragsSelectAndCtrlCCopies) {
    ASSERT_EQ(viewer->TextBoxes().size(), 4u);
    struct Row {
        int fromBox, fromChar, toBox, toChar;
        const char* copied;
    } rows[] = {
        {0, 6, 0, 11, "brave"},
        {0, 11, 0, 6, "brave"},             // backwards
        {0, 12, 1, 3, "world\n\nSee"},      // across a paragraph gap
        {1, 4, 1, 12, "the next"},          // a drag that starts on a link selects
        {1, 13, 3, 2, "page now\nA1\tB1"},  // into the table's cells
    };
    for (const Row& r : rows) {
        clicked.clear();
        Drag(Char(r.fromBox, r.fromChar), Char(r.toBox, r.toChar));
        EXPECT_EQ(viewer->SelectedText(), r.copied) << r.fromBox << ":" << r.fromChar;
        QTest::keyClick(viewer.get(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), r.copied);
        EXPECT_TRUE(clicked.empty());  // no link was followed
    }
    // A click without a drag clears the selection; on a link it follows it.
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Char(0, 2));
    EXPECT_FALSE(viewer->HasSelection());
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Char(1, 6));
    EXPECT_EQ(clicked, std::vector<std::string>{"p2.htm"});
    // Nothing selected: Ctrl+C leaves the clipboard as it was.
    QGuiApplication::clipboard()->setText("before");
    QTest::keyClick(viewer.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(SelectionTest, DoubleClickSelectsAWordAndCtrlASelectsThePage) {
    QTest::mouseDClick(Surface(), Qt::LeftButton, Qt::NoModifier, Char(0, 8));
    EXPECT_EQ(viewer->SelectedText(), "brave");
    QTest::keyClick(viewer.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(viewer->SelectedText(), "Hello brave world\n\nSee the next page now\nA1\tB1");
    // A new page starts without a selection.
    viewer->LoadFromBuffer("<p>Other</p>");
    EXPECT_FALSE(viewer->HasSelection());
}

TEST_F(SelectionTest, TheSelectionIsDrawnInTheHighlightColour) {
    Drag(Char(0, 6), Char(0, 11));
    const QImage shot = Surface()->grab().toImage();
    const QColor highlight = viewer->palette().color(QPalette::Active, QPalette::Highlight);
    const QPoint inside = Char(0, 6) + QPoint(0, -4);  // the line's top rows, above the glyphs
    EXPECT_EQ(QColor(shot.pixel(inside)).rgb(), highlight.rgb());
    const QPoint outside = Char(0, 1) + QPoint(0, -4);
    EXPECT_NE(QColor(shot.pixel(outside)).rgb(), highlight.rgb());
}

// A cell's background is part of the page: the selection's highlight is drawn over it, and
// outside the selection the cell keeps its colour.
TEST_F(SelectionTest, TheSelectionShowsOverACellsBackground) {
    viewer->LoadFromBuffer("<table><tr><td bgcolor=#00C000>select these words</table>");
    QApplication::processEvents();
    ASSERT_EQ(viewer->TextBoxes().size(), 1u);
    const QColor green(0x00, 0xC0, 0x00);
    const QPoint word = Char(0, 7) + QPoint(0, -4);
    const QPoint before = Char(0, 1) + QPoint(0, -4);
    EXPECT_EQ(QColor(Surface()->grab().toImage().pixel(word)).rgb(), green.rgb());
    Drag(Char(0, 7), Char(0, 12));
    EXPECT_EQ(viewer->SelectedText(), "these");
    const QImage shot = Surface()->grab().toImage();
    const QColor highlight = viewer->palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(QColor(shot.pixel(word)).rgb(), highlight.rgb());
    EXPECT_EQ(QColor(shot.pixel(before)).rgb(), green.rgb());
}

TEST_F(SelectionTest, ZoomStepsKeysAndWheel) {
    std::vector<int> told;
    viewer->OnZoomChange = [&](TPageViewer*, int percent) { told.push_back(percent); };
    const struct {
        Qt::Key key;
        int zoom;
    } rows[] = {
        {Qt::Key_Plus, 110}, {Qt::Key_Equal, 125}, {Qt::Key_Plus, 150}, {Qt::Key_0, 100},
        {Qt::Key_Minus, 90}, {Qt::Key_Minus, 80},  {Qt::Key_Minus, 75}, {Qt::Key_Minus, 67},
        {Qt::Key_Minus, 50}, {Qt::Key_Minus, 50},  // the smallest step stays
    };
    for (const auto& r : rows) {
        QTest::keyClick(viewer.get(), r.key, Qt::ControlModifier);
        EXPECT_EQ(viewer->Zoom(), r.zoom) << r.key;
    }
    EXPECT_EQ(told, (std::vector<int>{110, 125, 150, 100, 90, 80, 75, 67, 50, 50}));
    for (int i = 0; i < 20; ++i) viewer->ZoomStep(1);
    EXPECT_EQ(viewer->Zoom(), 300);  // the largest
    viewer->SetZoom(100);
    QWheelEvent up(QPointF(50, 50), Surface()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Surface(), &up);
    EXPECT_EQ(viewer->Zoom(), 110);
}

TEST_F(SelectionTest, ZoomScalesTheSurfaceAndKeepsThePlace) {
    std::string page;
    for (int i = 0; i < 80; ++i) page += "<p>Paragraph " + std::to_string(i) + " with enough words to be read</p>";
    viewer->LoadFromBuffer(page);
    viewer->SetPosition({40, 6});
    const TPosition before = viewer->Position();
    viewer->SetZoom(200);
    // Twice the pixels for the document (laid out anew for the width it now shows); the block at
    // the top of the view stays there.
    int height = 0;
    for (int i = 0; i < viewer->SectionList().Count(); ++i) height += viewer->SectionList()[i]->SectionHeight;
    EXPECT_EQ(viewer->ScrollBox()->PaintBoxHeight(), 2 * height);
    EXPECT_EQ(viewer->Position().Index, before.Index);
    EXPECT_NEAR(viewer->Position().Offset, before.Offset, 1);
    // Points of the zoomed surface are document points at half the distance.
    const TTextBox& box = viewer->TextBoxes()[40];
    const QPoint word = Char(40, 2);
    QTest::mouseDClick(Surface(), Qt::LeftButton, Qt::NoModifier, word);
    EXPECT_EQ(viewer->SelectedText(), "Paragraph") << box.Y;
    viewer->SetZoom(50);
    EXPECT_EQ(viewer->Position().Index, before.Index);
}

TEST_F(SelectionTest, ZoomLaysThePageOutForTheWidthItShows) {
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word ";
    viewer->LoadFromBuffer("<p>" + words + "</p>");
    const std::size_t lines100 = viewer->TextBoxes()[0].Section->Lines.size();
    viewer->SetZoom(200);
    EXPECT_GT(viewer->TextBoxes()[0].Section->Lines.size(), lines100 * 3 / 2);
    // Printing is not zoomed: the same sheets at any zoom.
    QTemporaryDir dir;
    auto pages = [&](int zoom) {
        viewer->SetZoom(zoom);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("z" + QString::number(zoom) + ".pdf"));
        return viewer->Print(1, 9999, printer);
    };
    EXPECT_EQ(pages(300), pages(100));
}

TEST_F(SelectionTest, ADragPastTheBottomScrollsAndSelectsOn) {
    std::string page;
    for (int i = 0; i < 80; ++i) page += "<p>Line " + std::to_string(i);
    viewer->LoadFromBuffer(page);
    const QPoint start = Char(0, 0);
    QTest::mousePress(Surface(), Qt::LeftButton, Qt::NoModifier, start);
    for (int i = 0; i < 5; ++i) {
        const QPoint below(start.x() + 40 + i, Surface()->height() + 5);
        QMouseEvent move(QEvent::MouseMove, below, Surface()->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Surface(), &move);
    }
    QTest::mouseRelease(Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(start.x() + 44, Surface()->height() + 5));
    EXPECT_EQ(viewer->ScrollBox()->verticalScrollBar()->value(), 5 * TPageViewer::kVerticalStep);
    EXPECT_EQ(viewer->SelectedText().substr(0, 14), "Line 0\n\nLine 1");
}

TEST_F(SelectionTest, SpaceAndShiftSpacePageDownAndUp) {
    std::string page;
    for (int i = 0; i < 80; ++i) page += "<p>Line " + std::to_string(i);
    viewer->LoadFromBuffer(page);
    const int h = viewer->ScrollBox()->ClientHeight();
    QTest::keyClick(viewer.get(), Qt::Key_Space);
    EXPECT_EQ(viewer->ScrollBox()->verticalScrollBar()->value(), h);
    QTest::keyClick(viewer.get(), Qt::Key_Space);
    EXPECT_EQ(viewer->ScrollBox()->verticalScrollBar()->value(), 2 * h);
    QTest::keyClick(viewer.get(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(viewer->ScrollBox()->verticalScrollBar()->value(), h);
}

}  // namespace
}  // namespace htmlengine

#pragma once
// What a page window asks of the frame it lives in. The frame (TMain) answers it and installs
// itself once with SetPageFrame; tests install a small recording one. Without a frame a page
// window behaves as the only window of the program: the presentation page loads at creation,
// and the window commands do nothing.
#include <string>

namespace pagivox::pagewin {

class TForm1;

class TPageFrame {
public:
    virtual ~TPageFrame() = default;

    // The number of page windows the frame holds now.
    virtual int PageWindowCount() = 0;
    // The frame's LoadFirstPage flag: a new page window loads the presentation page.
    virtual bool LoadFirstPage() = 0;
    // Whether the splash panel still covers the frame (the caption waits for it).
    virtual bool SplashVisible() = 0;
    // The program runs as the installer (SETUP.EXE): page windows close without the question.
    virtual bool SetupMode() = 0;

    // Shows or hides the page controls of a window (window->ShowPageControls does the work).
    virtual void cambiaBotones(TForm1* window, bool visible) = 0;
    // Asks the frame to close (its question; the program ends on Yes).
    virtual void CloseFrame() = 0;

    // The frame's window commands.
    virtual void Acercade1Click() = 0;
    virtual void OpenClick() = 0;
    virtual void Duplica(int page) = 0;     // "duplicates": a new page window on `page`
    virtual void Cascada1Click() = 0;       // cascade
    virtual void Mosaico1Click() = 0;       // tile ("mosaic")
    virtual void Ordenarconos1Click() = 0;  // "ordenar íconos": arrange icons
    virtual void Cerratodas1Click() = 0;    // "cerrar todas": close the others

    // The search window hallazgos.
    virtual bool SearchWindowVisible() = 0;
    virtual void CloseSearchWindow() = 0;
    // Opens it for `window`: page boxes p1 and p2 enabled, p1 := fromPage (the page box's text),
    // p2 := toPage, pall unticked, caption "Find Text", full layout, shown.
    virtual void OpenSearchWindow(TForm1* window, const std::string& fromPage, int toPage) = 0;

    // A page window is about to close (the frame may remember its place).
    virtual void PageWindowClosing(TForm1*) {}
    // Whether the user allowed the program (a full path) for good for this book, and the
    // remembering of that answer.
    virtual bool ProgramAlwaysAllowed(const std::string&) { return false; }
    virtual void AlwaysAllowProgram(const std::string&) {}
};

// The frame every page window talks to (not owned); nullptr restores the frame-less default.
void SetPageFrame(TPageFrame* frame);
TPageFrame& PageFrame();

}  // namespace pagivox::pagewin

#pragma once
// The numbers of the interface texts (resources/strings.txt), by name: LoadText(kTextNoDescriptor)
// says what it shows where LoadText(291) did not. Each name's comment is the English text.

namespace pagivox::texts {

// Hints of the page window's bar and history panel
constexpr int kTextFirstPageHint = 1;     // "Go to first page"
constexpr int kTextPrevPageHint = 2;      // "Go to previous page (^<-)"
constexpr int kTextPageBoxHint = 3;       // "Go to page #"
constexpr int kTextNextPageHint = 4;      // "Go to next page (^->)"
constexpr int kTextLastPageHint = 5;      // "Go to last page"
constexpr int kTextPrintHint = 6;         // "Print (^P)"
constexpr int kTextSearchHint = 7;        // "Find words (^F)"
constexpr int kTextFontsHint = 8;         // "Set colors and fonts"
constexpr int kTextQuitHint = 9;          // "Quit"
constexpr int kTextAboutHint = 10;        // "About Vellumar"
constexpr int kTextHistoryShowHint = 11;  // "Back / Show Historial window (^)"
constexpr int kTextHistoryCaption = 12;   // " History of pages"
constexpr int kTextHistoryHideHint = 14;  // "Back / Hide history window (^)"

// The page window's context menu
constexpr int kTextNewWindow = 20;        // "New window"
constexpr int kTextCascade = 21;          // "Cascade"
constexpr int kTextTile = 22;             // "Tile"
constexpr int kTextArrangeIcons = 23;     // "Arrange icons"
constexpr int kTextCloseWindows = 24;     // "Close windows"
constexpr int kTextDuplicateWindow = 25;  // "Duplicate window"

// The frame and the page window
constexpr int kTextLanguageName = 99;       // "english"
constexpr int kTextConfirmClose = 101;      // "Wants to close this digital book?"
constexpr int kTextGoToPage = 102;          // "Go to page "
constexpr int kTextGoTo = 103;              // "Go to "
constexpr int kTextInvalidHyperlink = 104;  // " is an invalid hyperlink."
constexpr int kTextAddPageTitle = 106;      // "Add the title of this page to PUB1.PUB!"
constexpr int kTextStart = 107;             // "Start "
constexpr int kTextAboutThe = 110;          // " About the "
constexpr int kTextPopUpWindow = 111;       // "Pop-up window"
constexpr int kTextClickToClose = 112;      // "Clic for close"
constexpr int kTextPressKeyToClose = 113;   // "Press any key for close the pop-up"
constexpr int kTextNoCaption = 115;         // "Error Nº 1 (caption Form1)"

// Names that assistive technology reads
constexpr int kTextStatusPanel = 120;  // "Status"
constexpr int kTextPageBar = 121;      // "Page navigation"
constexpr int kTextColorGrid = 122;    // "Colors"
constexpr int kTextColorNames = 130;   // "Black" … 145 "White", in the order of the colour grid

// The font and colour dialog
constexpr int kTextFontColor = 200;          // "Font Color"
constexpr int kTextLinkColor = 201;          // "Link Color"
constexpr int kTextFontSize = 202;           // "Font Size"
constexpr int kTextFonts = 203;              // "Fonts"
constexpr int kTextBackground = 204;         // "Background"
constexpr int kTextReset = 205;              // "Reset"
constexpr int kTextOk = 206;                 // "OK"
constexpr int kTextCancel = 207;             // "Cancel"
constexpr int kTextFontDialogCaption = 208;  // "Edit default Font & Colors"
constexpr int kTextBackColorHidden = 209;    // "The back color is not allowed if any background image are defined"

// The search window and the marked pages
constexpr int kTextFindText = 250;       // "Find Text"
constexpr int kTextMatchCase = 251;      // "&Case sensitive"
constexpr int kTextWholeWords = 252;     // "&Whole words"
constexpr int kTextPages = 253;          // " Pages: "
constexpr int kTextFrom = 254;           // "From:"
constexpr int kTextTo = 255;             // "to"
constexpr int kTextAll = 256;            // "All"
constexpr int kTextFind = 257;           // "Find"
constexpr int kTextClose = 258;          // "Close"
constexpr int kTextPageNo = 259;         // "Page Nº "
constexpr int kTextFounds = 260;         // "Founds: "
constexpr int kTextNotFound = 261;       // "Not Found"
constexpr int kTextWordTooShort = 262;   // "Type a word of more than 2 characters of length"
constexpr int kTextMaximize = 263;       // "Maximize"
constexpr int kTextMinimize = 264;       // "Minimize"
constexpr int kTextPageAndWord = 271;    // "Page number and found word"
constexpr int kTextFindAgain = 272;      // "Find again"
constexpr int kTextPag = 273;            // "Pag.: "
constexpr int kTextSlash = 274;          // " / "
constexpr int kTextPrevious = 275;       // "Previous"
constexpr int kTextBackToPlace = 276;    // "Back to where I was"
constexpr int kTextCancelSearch = 277;   // "Cancel"
constexpr int kTextHit = 278;            // "Hit "
constexpr int kTextOf = 279;             // " of "
constexpr int kTextPagesSearched = 280;  // "Pages searched: "
constexpr int kTextIgnoreAccents = 281;  // "Ignore accents"

// The descriptor
constexpr int kTextNoDescriptor = 291;  // "File PUB1.PUB not found. Closing application"

// The installer
constexpr int kTextInstalled = 403;            // "Successful installation!"
constexpr int kTextIsMissing = 406;            // " is missing"
constexpr int kTextCancelledByUser = 411;      // "Cancel by user"
constexpr int kTextFolderExists = 412;         // "The directory already exists. "
constexpr int kTextOverwriteFiles = 413;       // "You want overwrite the files?"
constexpr int kTextDisk = 414;                 // "Disk "
constexpr int kTextNoFreeSpace = 415;          // " it does not has sufficient free space."
constexpr int kTextSetupCancel = 416;          // "Cancel"
constexpr int kTextPleaseWait = 417;           // "Please wait a moment"
constexpr int kTextInstallFailed = 419;        // "The installation failed"
constexpr int kTextChooseOtherFolder = 422;    // "Choose other directory for "
constexpr int kTextExit = 423;                 // "Exit"
constexpr int kTextCancelling = 426;           // "Please wait a moment. Cancelling..."
constexpr int kTextFile = 427;                 // "File "
constexpr int kTextInstallPath = 429;          // "Installation Path"
constexpr int kTextSetupPrompt = 430;          // "To begin the setup process, clic the "Setup" button."
constexpr int kTextSetup = 431;                // "Setup"
constexpr int kTextSetupExit = 432;            // "Exit"
constexpr int kTextProductName = 434;          // "Pagivox"
constexpr int kTextInstallError = 435;         // "The installation failed"
constexpr int kTextSetupCaption = 436;         // "Setup of Duratel Pagivox"
constexpr int kTextIsRefused = 440;            // " is refused: "
constexpr int kTextRefusedLeavesFolder = 441;  // "its name leads outside the book folder"
constexpr int kTextRefusedLinkOutside = 442;   // "it is a link that leads outside the book folder"
constexpr int kTextRefusedNotRegular = 443;    // "it is not a regular file"
constexpr int kTextChangedWhileCopied = 444;   // " changed while it was copied"
constexpr int kTextInstallUnderWay = 445;      // "Another installation into this folder is under way: "
constexpr int kTextIntoOwnFolder =
    446;  // "A book cannot be installed into its own folder or into a folder inside it: "

// The window "Open a book"
constexpr int kTextOpenBookCaption = 600;  // "Open a book — Pagivox"
constexpr int kTextRecentBooks = 601;      // "Recent books"
constexpr int kTextInstalledBooks = 602;   // "Installed books"
constexpr int kTextDemoBook = 603;         // "Demo book"
constexpr int kTextChooseFolder = 604;     // "Choose a folder…"
constexpr int kTextForget = 605;           // "Forget"
constexpr int kTextOpen = 606;             // "Open"
constexpr int kTextCloseBooks = 607;       // "Close"
constexpr int kTextNotABook = 608;         // " is not a book: it holds no PUB1.PUB."
constexpr int kTextPageWord = 609;         // "page "
constexpr int kTextOpenBookHint = 610;     // "Drop a book's folder or its PUB1.PUB here, or choose one."

// The question before a link starts a program
constexpr int kTextStartProgramCaption = 620;  // "Start a program — Pagivox"
constexpr int kTextStartProgramText = 621;     // "This page starts a program on your account:"
constexpr int kTextArguments = 622;            // "Arguments: "
constexpr int kTextAlwaysAllow = 623;          // "Always allow this program for this book"
constexpr int kTextStartProgram = 624;         // "Start"
constexpr int kTextCancelProgram = 625;        // "Cancel"
constexpr int kTextNoArguments = 626;          // "(none)"

// Copying and zooming in a page
constexpr int kTextAddressCopied = 630;  // "Address copied: "
constexpr int kTextCopy = 631;           // "Copy"
constexpr int kTextZoom = 632;           // "Zoom "

}  // namespace pagivox::texts

// The descriptor reader, the title list, the page-number readers and the interface text table.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text1252.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace {

using pagivox::shell::ReadDescriptorLines;
using Lines = std::vector<std::string>;

// Fixture root with a closing slash, so a test adds only a book folder name. PAGIVOX_FIXTURES has
// to be a string that the build defines.
const std::string kBooks = std::string(PAGIVOX_FIXTURES) + "/books/";

// One row for the line rules: raw file bytes in, decoded and shortened lines out. The last page
// number is the line count minus 2, because the first line is the title of the book and pages
// count from 0. Four lines give 2, a title alone gives -1 and an empty file gives -2.
struct DescriptorCase {
    const char* name;
    // File content before decoding, so these are bytes in either encoding and not yet UTF-8 text.
    std::string bytes;
    Lines lines;
    int lastPageNumber;
};

// Feeds bytes straight to the line reader, without a file, and derives the last page number from
// the lines that came back. CR LF counts as one line end, while CR or LF alone counts as one each,
// which is why CR CR leaves an empty line between.
TEST(DescriptorLines, FollowTheLineRules) {
    // 45 characters over the limit. They have to be dropped, not carried over as a further line,
    // or "Next" would belong to a later page.
    const std::string long300(300, 'x');
    // Repeats a whole byte sequence, which the std::string(count, char) constructor can't do for a
    // character of two bytes. 300 times C3 A9 is 600 bytes, of which 255 characters or 510 bytes
    // stay. A cut at 255 bytes would split the 128th character.
    auto repeat = [](const char* s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // A hex escape swallows every hex digit after it, so a literal is split where the next letter
    // is one: "\xBF" directly before "Book" would take in the B. In the bad byte row the lone E9
    // makes the whole text invalid UTF-8, so CE A9 too is read as two Windows-1252 characters,
    // giving C3 8E and C2 A9.
    const DescriptorCase cases[] = {
        {"empty file", "", {}, -2},
        {"title only", "Book", {"Book"}, -1},
        {"title and presentation", "Book\r\nCover", {"Book", "Cover"}, 0},
        // A line end after the last line adds no empty line.
        {"trailing CR LF", "Book\r\nCover\r\n", {"Book", "Cover"}, 0},
        {"trailing LF", "Book\nCover\n", {"Book", "Cover"}, 0},
        {"lone CR", "Book\rA\rB", {"Book", "A", "B"}, 1},
        {"lone LF", "Book\nA\nB", {"Book", "A", "B"}, 1},
        {"mixed ends", "Book\r\nA\rB\nC", {"Book", "A", "B", "C"}, 2},
        // A blank line is an empty title and shifts every later title by one page.
        {"blank line counts", "Book\r\nA\r\n\r\nC\r\n", {"Book", "A", "", "C"}, 2},
        {"CR CR is two line ends", "Book\r\rC", {"Book", "", "C"}, 1},
        {"line end alone", "\r\n", {""}, -1},
        {"two line ends", "\n\n", {"", ""}, 0},
        // 300 characters keep their first 255; the next line is still the next title.
        {"long line cut", "Book\r\n" + long300 + "\r\nNext", {"Book", std::string(255, 'x'), "Next"}, 1},
        {"255 characters kept whole", std::string(255, 'y'), {std::string(255, 'y')}, -1},
        // Ctrl-Z ends the text wherever it stands.
        {"Ctrl-Z mid line", std::string("Book\r\nCo\x1Aver\r\nMore"), {"Book", "Co"}, 0},
        {"Ctrl-Z after line end", std::string("Book\r\n\x1A"), {"Book"}, -1},
        // Windows-1252 unless the bytes are UTF-8 with a multi-byte sequence; the lines are UTF-8.
        {"Windows-1252 decoded", "Cap\xEDtulo \xD1", {"Cap\xC3\xADtulo \xC3\x91"}, -1},
        {"UTF-8", "Cap\xC3\xADtulo \xC3\x91\nA", {"Cap\xC3\xADtulo \xC3\x91", "A"}, 0},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "Book\r\nA",
         {"Book", "A"},
         0},
        {"ASCII only", "Book", {"Book"}, -1},
        {"one bad byte: Windows-1252", "\xCE\xA9 \xE9", {"\xC3\x8E\xC2\xA9 \xC3\xA9"}, -1},
        {"Greek kept whole",
         "\xCE\xA6\xCE\xAC\xCF\x81\xCE\xBF\xCF\x82",
         {"\xCE\xA6\xCE\xAC\xCF\x81\xCE\xBF\xCF\x82"},
         -1},
        // The 255 that stay are characters, not bytes: a sequence is never cut.
        {"255 characters of UTF-8", repeat("\xC3\xA9", 300), {repeat("\xC3\xA9", 255)}, -1},
    };
    // The checks are EXPECT, so one failing row doesn't stop the others, and the row's name in the
    // message tells which one it was.
    for (const auto& c : cases) {
        Lines lines = ReadDescriptorLines(c.bytes);
        EXPECT_EQ(lines, c.lines) << c.name;
        // This overload counts the lines it is given. The one without arguments, used in the
        // Titles test, answers for the loaded title list.
        EXPECT_EQ(pagivox::shell::LastPageNumber(lines), c.lastPageNumber) << c.name;
    }
}

// Covers the step from folder to lines: the folder may be given with or without a closing slash,
// and the descriptor is found however its name is capitalised. A folder without a descriptor, a
// folder that doesn't exist and an empty folder name all give an empty result instead of an
// exception.
TEST(DescriptorFile, IsFoundWithLetterCaseIgnored) {
    // desc_two holds "pub1.pub", desc_mixed "Pub1.Pub", search "PUB1.PUB".
    auto two = pagivox::shell::ReadDescriptorFile(kBooks + "desc_two");
    // ASSERT and not EXPECT, because the next line dereferences the result and must not run when
    // it is empty.
    ASSERT_TRUE(two);
    EXPECT_EQ(*two, (Lines{"Title", "Presentation"}));
    auto mixed = pagivox::shell::ReadDescriptorFile(kBooks + "desc_mixed/");
    ASSERT_TRUE(mixed);
    // The blank third line keeps its place as the empty title of page 1, so "Third" belongs to
    // page 2. The long line is shortened to 255 characters and "After long" is still the line
    // after it.
    EXPECT_EQ(*mixed, (Lines{"Book", "First", "", "Third", std::string(255, 'x'), "After long"}));
    EXPECT_FALSE(pagivox::shell::ReadDescriptorFile(kBooks + "nodesc"));
    EXPECT_FALSE(pagivox::shell::ReadDescriptorFile(kBooks + "no_such_book"));
    EXPECT_FALSE(pagivox::shell::ReadDescriptorFile(""));
}

// LoadTitles takes no folder: it reads the descriptor in the program directory, and Titles,
// TitleAt and LastPageNumber then answer from the list it filled. SetProgramDir therefore has to
// come before each load.
TEST(Titles, LoadFromProgramDirAndAnswerItems) {
    // The program directory and the title list outlive this test, so both are copied here and put
    // back at the end.
    const std::string savedDir = platform::files::ProgramDir();
    // A copy, not a reference, since the loads below replace the list.
    const std::vector<std::string> savedTitles = pagivox::shell::Titles();
    platform::files::SetProgramDir(kBooks + "desc_one");
    ASSERT_TRUE(pagivox::shell::LoadTitles());
    EXPECT_EQ(pagivox::shell::Titles(), (Lines{"Only a title"}));
    EXPECT_EQ(pagivox::shell::LastPageNumber(), -1);
    // The index counts lines, not pages: 0 is the title of the book, and the title of page n
    // stands at n + 1. With a single line, index 1, the title of page 0, is already out of range.
    EXPECT_EQ(pagivox::shell::TitleAt(0), "Only a title");
    // The page window turns this error into message 106.
    EXPECT_THROW(pagivox::shell::TitleAt(1), std::out_of_range);
    // A negative index ends in the same exception as one past the end.
    EXPECT_THROW(pagivox::shell::TitleAt(-1), std::out_of_range);

    // A failed load must also clear the list. Otherwise "Only a title" from the previous folder
    // would still be answered for a book that has no descriptor.
    platform::files::SetProgramDir(kBooks + "nodesc");
    EXPECT_FALSE(pagivox::shell::LoadTitles());
    EXPECT_TRUE(pagivox::shell::Titles().empty());
    EXPECT_EQ(pagivox::shell::LastPageNumber(), -2);
    platform::files::SetProgramDir(savedDir);
    // Restored from the copy and not by another LoadTitles, so the list comes back even if the
    // saved folder holds no descriptor.
    pagivox::shell::SetTitles(savedTitles);
}

// Shared by the two tests that turn a file name into a page number. A row expects either a page
// from 0 up or, with page -1, the exact text of the conversion error.
struct NumberCase {
    const char* input;
    int page;  // -1: the conversion error
    // Compared only in rows with page -1, so it may be nullptr in the others but has to be filled
    // in there.
    const char* error;
};

// The number is what stands between the first letter of the file name and the first ".HTM". That
// first letter is dropped whatever it is, so INDEX.HTM leaves "NDEX", and the message shows the
// text in upper case. Without ".HTM", as in P5.TXT, nothing is left to convert and the quoted text
// is empty.
TEST(PageNumbers, HistChangeReadsTheCurrentFile) {
    const NumberCase cases[] = {
        {"/BOOKS/DEMO/P12.HTM", 12, nullptr},
        {"C:\\PAGIVOX\\P0.HTM", 0, nullptr},
        {"/books/demo/p3.htm", 3, nullptr},  // upper-cased before it is read
        {"/BOOKS/P7.HTM.HTM", 7, nullptr},   // up to the first ".HTM"
        {"/BOOKS/P1.2.HTM", -1, "'1.2' is not a valid integer value"},
        {"/BOOKS/INDEX.HTM", -1, "'NDEX' is not a valid integer value"},
        {"/BOOKS/P.HTM", -1, "'' is not a valid integer value"},
        {"/BOOKS/P5.TXT", -1, "'' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        if (c.page >= 0) {
            EXPECT_EQ(pagivox::shell::HistChangePageNumber(c.input), c.page) << c.input;
            continue;
        }
        // A plain try block instead of EXPECT_THROW, because the message is compared as well as
        // the type. The ADD_FAILURE after the call is reached only if no exception was thrown.
        try {
            pagivox::shell::HistChangePageNumber(c.input);
            ADD_FAILURE() << c.input << " gave a number";
        } catch (const platform::EConvertError& e) {
            EXPECT_EQ(e.Message(), c.error) << c.input;
        }
    }
}

// Differs from HistChangePageNumber in where it stops and in letter case: it reads up to the first
// dot whatever the extension, and keeps the case, so the message quotes 'ndex' and not 'NDEX'. The
// file name may follow a slash, a backslash or a drive colon.
TEST(PageNumbers, NameToNumReadsUpToTheFirstDot) {
    const NumberCase cases[] = {
        {"/home/ann/book/p7.htm", 7, nullptr},
        {"C:\\BOOK\\P42.HTM", 42, nullptr},
        {"D:P3.HTM", 3, nullptr},
        {"/b/p9.htm.bak", 9, nullptr},
        {"/b/index.htm", -1, "'ndex' is not a valid integer value"},
        {"/b/p.htm", -1, "'' is not a valid integer value"},
        {"/b/p99999.htm", -1, "'99999' is not a valid integer value"},  // beyond a 16-bit page number
    };
    for (const auto& c : cases) {
        if (c.page >= 0) {
            EXPECT_EQ(pagivox::shell::nameToNum(c.input), c.page) << c.input;
            continue;
        }
        try {
            pagivox::shell::nameToNum(c.input);
            ADD_FAILURE() << c.input << " gave a number";
        } catch (const platform::EConvertError& e) {
            EXPECT_EQ(e.Message(), c.error) << c.input;
        }
    }
}

// Turns a link target into a status text or a warning. Files count pages from 0 and readers from
// 1, so p4.htm is shown as page 5. A target without a dot, or with the dot as its first character,
// is shown as it stands. If the part before the dot gives no number, the text stays empty and a
// warning is returned instead of an exception.
TEST(PageNumbers, ExtraePNUMGivesTheLinkStatus) {
    // The expected texts are built from the interface table, such as "Go to page " plus the
    // number, so the language has to be fixed first.
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);
    struct Case {
        const char* src;
        const char* text;
        const char* warning;  // nullptr: none
    } cases[] = {
        {"", "", nullptr},
        {"p4.htm", "Go to page 5", nullptr},
        {"P0.HTM#top", "Go to page 1", nullptr},
        {".htm", "Go to .htm", nullptr},  // first "." at position 1
        {"nodot", "Go to nodot", nullptr},
        {"pxx.htm", "", "pxx.htm is an invalid hyperlink."},
        {"index.htm", "", "index.htm is an invalid hyperlink."},
        {"p.htm", "", "p.htm is an invalid hyperlink."},
    };
    for (const auto& c : cases) {
        auto status = pagivox::shell::ExtraePNUM(c.src);
        EXPECT_EQ(status.text, c.text) << c.src;
        // Whether a warning exists is checked by itself, so that a missing or an unexpected one
        // fails the row.
        EXPECT_EQ(status.warning.has_value(), c.warning != nullptr) << c.src;
        // Both sides are tested first: the optional can't be dereferenced when empty, and a
        // nullptr can't be compared as text.
        if (c.warning && status.warning) EXPECT_EQ(*status.warning, c.warning) << c.src;
    }
}

// The name carries the internal number unchanged: "p12.htm" is page 12 here, although a status
// text would call it page 13.
TEST(PageNumbers, PageFileNames) {
    EXPECT_EQ(pagivox::shell::PageFileName(0), "p0.htm");
    EXPECT_EQ(pagivox::shell::PageFileName(12), "p12.htm");
}

// LoadText takes a text number and picks the language itself, while LoadResource takes the number
// in the data: Spanish texts stand at n and English ones at 3000 + n. A number without a text
// gives an empty string, not an error.
TEST(StringTable, LooksUpByNumberInTheCurrentLanguage) {
    using pagivox::shell::Language;
    pagivox::shell::SetLanguage(Language::English);
    EXPECT_EQ(pagivox::shell::LoadText(kTextNoDescriptor), "File PUB1.PUB not found. Closing application");
    EXPECT_EQ(pagivox::shell::LoadText(kTextHistoryCaption), " History of pages");  // leading space kept
    EXPECT_EQ(pagivox::shell::LoadText(kTextFounds), "Founds: ");                   // trailing space kept
    EXPECT_EQ(pagivox::shell::LoadText(kTextPageNo), "Page N\xC2\xBA ");            // UTF-8 º
    EXPECT_EQ(pagivox::shell::LoadText(kTextSetupPrompt), "To begin the setup process, clic the \"Setup\" button.");
    EXPECT_EQ(pagivox::shell::LoadText(kTextLanguageName), "english");
    EXPECT_EQ(pagivox::shell::LoadText(265), "");  // a gap in the numbers
    EXPECT_EQ(pagivox::shell::LoadText(0), "");
    // The 3000 is already added here, so this is the English form of text 1.
    EXPECT_EQ(pagivox::shell::LoadResource(3001), "Go to first page");

    pagivox::shell::SetLanguage(Language::Spanish);
    EXPECT_EQ(pagivox::shell::CurrentLanguage(), Language::Spanish);
    EXPECT_EQ(pagivox::shell::LoadText(kTextFirstPageHint), "Ir a la primer p\xC3\xA1gina");  // UTF-8 á
    EXPECT_EQ(pagivox::shell::LoadText(kTextConfirmClose), "\xC2\xBFQuiere cerrar este digilibro?");
    EXPECT_EQ(pagivox::shell::LoadText(kTextPageNo), "P\xC3\xA1g. N\xC2\xBA ");
    EXPECT_EQ(pagivox::shell::LoadText(kTextLanguageName), "espa\xC3\xB1ol");
    // The language is shared by the whole process, so English is set again for whatever runs next.
    pagivox::shell::SetLanguage(Language::English);
}

// Walks a range that holds both language blocks, so a text added in a gap is checked without being
// listed here. Numbers without a text come back empty and pass every check.
TEST(StringTable, EveryTextIsShortUtf8ReadFromWindows1252) {
    // The data file is Windows-1252 and each text comes out as UTF-8. Had the file been saved as
    // UTF-8, its "á" would come out as "Ã¡": a Ã (C3 83) or Â (C3 82) followed by a character
    // from U+0080 up.
    for (int id = 0; id < 3500; ++id) {
        std::string text = pagivox::shell::LoadResource(id);
        EXPECT_TRUE(platform::IsValidUtf8(text)) << id;
        // The limit counts characters, so a text with accented letters may take more than 255
        // bytes.
        EXPECT_LE(platform::Utf8Length(text), 255u) << id;
        // Written as i + 2 < size because size() is unsigned: with an empty text, size() - 2 would
        // wrap to a huge number and the loop would read past the end.
        for (std::size_t i = 0; i + 2 < text.size(); ++i) {
            // Plain char may be signed, and then a byte such as C3 would be negative and never
            // equal 0xC3.
            auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]),
                 c = static_cast<unsigned char>(text[i + 2]);
            // A character from U+0080 up starts with a byte of C2 or more. An "á" saved as C3 A1
            // and read as Windows-1252 becomes C3 83 C2 A1, which matches. A real "Ã" followed by
            // an ASCII letter doesn't.
            EXPECT_FALSE(a == 0xC3 && (b == 0x83 || b == 0x82) && c >= 0xC2) << "resource " << id << ": " << text;
        }
    }
}

TEST(StringTable, EveryNumberThePartsUseHasBothTexts) {
    // The same numbers stand in the table of the next test, so a new text belongs in both lists.
    const int numbers[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  14,  20,  21,  22,  23,
                           24,  25,  99,  101, 102, 103, 104, 106, 107, 110, 111, 112, 113, 115, 200, 201, 202,
                           203, 204, 205, 206, 207, 208, 209, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259,
                           260, 261, 262, 263, 264, 271, 272, 273, 274, 291, 403, 406, 411, 412, 413, 414, 415,
                           416, 417, 419, 422, 423, 426, 427, 429, 430, 431, 432, 434, 435, 436};
    for (int n : numbers) {
        // The language blocks are 3000 apart, so a text number has to stay below 3000 or its
        // Spanish entry would fall among the English ones.
        EXPECT_NE(pagivox::shell::LoadResource(3000 + n), "") << "English " << n;
        EXPECT_NE(pagivox::shell::LoadResource(n), "") << "Spanish " << n;
    }
}

// Compares each listed text in full, in both languages. Spelling such as "Clic" or "Founds" is
// part of what is expected: a change to a text in the data needs the same change here.
TEST(StringTable, EveryTextReadsAsTheWindowsShowIt) {
    // Leading and trailing spaces are part of the texts: the windows join them with numbers and
    // names ("Go to page " + 5, " About the " + "Pagivox").
    struct Case {
        int n;
        // Converted like the Spanish column, since a few English texts also hold a byte above 7F,
        // such as the BA in "Page N\xBA ".
        const char* english;  // resource 3000 + n
        // Some literals are split after an escape because the next letter is a hex digit: "\xED"
        // directly before "conos" would take in the c.
        const char* spanish;  // resource n
    } cases[] = {
        {1, "Go to first page", "Ir a la primer p\xE1gina"},
        {2, "Go to previous page (^<-)", "Ir a la p\xE1gina anterior (^<-)"},
        {3, "Go to page #", "Ir a la p\xE1gina #"},
        {4, "Go to next page (^->)", "Ir a la pr\xF3xima p\xE1gina (^->)"},
        {5, "Go to last page", "Ir a la \xFAltima p\xE1gina"},
        {6, "Print (^P)", "Imprimir (^P)"},
        {7, "Find words (^F)", "Buscar palabras (^F)"},
        {8, "Set colors and fonts", "Modificar colores y letras"},
        {9, "Quit", "Salir"},
        {10, "About Vellumar", "Acerca de este digilibro..."},
        {11, "Back / Show Historial window (^)", "Retroceder / Historia (^)"},
        {12, " History of pages", " Historial de p\xE1ginas vistas"},
        {14, "Back / Hide history window (^)", "Retroceder / Ocultar la ventana Historia (^)"},
        {20, "New window", "Nueva ventana"},
        {21, "Cascade", "Acomodar en cascada"},
        {22, "Tile", "Acomodar en mosaico"},
        {23, "Arrange icons",
         "Reacomodar \xED"
         "conos"},
        {24, "Close windows", "Cerrar ventanas"},
        {25, "Duplicate window", "Duplicar ventana"},
        {99, "english", "espa\xF1ol"},
        {101, "Wants to close this digital book?", "\xBFQuiere cerrar este digilibro?"},
        {102, "Go to page ", "Ir a la p\xE1gina "},
        {103, "Go to ", "Ir a "},
        {104, " is an invalid hyperlink.", " no es una referencia v\xE1lida."},
        {106, "Add the title of this page to PUB1.PUB!",
         "A\xF1"
         "ada el t\xEDtulo de esta p\xE1gina al archivo PUB1.PUB"},
        {107, "Start ", "Iniciar "},
        {110, " About the ", " Acerca del "},
        {111, "Pop-up window", "Un breve mensaje"},
        {112, "Clic for close", "Clir para cerrar"},
        {113, "Press any key for close the pop-up", "Presione cualquier tecla para cerrar el mensaje"},
        {115, "Error N\xBA 1 (caption Form1)", "Error N\xBA 1 (caption Form1)"},
        {200, "Font Color", "Color de letras"},
        {201, "Link Color", "Color de los v\xEDnculos"},
        {202, "Font Size", "Tama\xF1o"},
        {203, "Fonts", "Fuentes"},
        {204, "Background", "Color de fondo"},
        {205, "Reset", "Restaurar"},
        {206, "OK", "Aceptar"},
        {207, "Cancel", "Cancelar"},
        {208, "Edit default Font & Colors", "Modificar colores y letras"},
        {209, "The back color is not allowed if any background image are defined",
         "El color de fondo no se ver\xE1 si hay alguna imagen como fondo"},
        {250, "Find Text", "Buscar palabras"},
        {251, "&Case sensitive", "Respetar &May./Min."},
        {252, "&Whole words", "Palabra &completa"},
        {253, " Pages: ", " P\xE1ginas: "},
        {254, "From:", "Desde:"},
        {255, "to", "a"},
        {256, "All", "Todas"},
        {257, "Find", "Buscar"},
        {258, "Close", "Cerrar"},
        {259, "Page N\xBA ", "P\xE1g. N\xBA "},
        {260, "Founds: ", "Hallazgos: "},
        {261, "Not Found", "No se encontr\xF3"},
        {262, "Type a word of more than 2 characters of length", "No puede buscar palabras de menos de 2 letras"},
        {263, "Maximize", "Maximizar"},
        {264, "Minimize", "Minimizar"},
        {271, "Page number and found word", "N\xBA de p\xE1g. y palabra hallada"},
        {272, "Find again", "&Siguiente"},
        {273, "Pag.: ", "P\xE1g.: "},
        {274, " / ", " / "},
        {291, "File PUB1.PUB not found. Closing application",
         "El archivo PUB1.PUB no se encontr\xF3. La aplicaci\xF3n se cerrar\xE1."},
        {403, "Successful installation!", "La instalaci\xF3n termin\xF3 exitosamente."},
        {406, " is missing", " no se encuentra"},
        {411, "Cancel by user", "Cancelado por el usuario"},
        {412, "The directory already exists. ", "El directorio especificado ya existe. "},
        {413, "You want overwrite the files?", "\xBFQuiere sobreescribir los archivos que contenga?"},
        {414, "Disk ", "El disco "},
        {415, " it does not has sufficient free space.", " no tiene suficiente espacio libre."},
        {416, "Cancel", "Cancelar"},
        {417, "Please wait a moment", "Espere un momento por favor"},
        {419, "The installation failed", "La instalaci\xF3n fall\xF3"},
        {422, "Choose other directory for ", "Elija otro directorio para "},
        {423, "Exit", "Salir"},
        {426, "Please wait a moment. Cancelling...", "Por favor espere un momento. Cancelando..."},
        {427, "File ", "El archivo "},
        {429, "Installation Path", "Directorio para la instalaci\xF3n"},
        {430, "To begin the setup process, clic the \"Setup\" button.",
         "Haga clic en \"Instalar\" para comenzar la instalaci\xF3n"},
        {431, "Setup", "Instalar"},
        {432, "Exit", "Salir"},
        {434, "Pagivox", "Visor Pagivox"},
        {435, "The installation failed", "La instalaci\xF3n fall\xF3!"},
        {436, "Setup of Duratel Pagivox", "Instalaci\xF3n del Visor Pagivox Duratel"},
    };
    for (const auto& c : cases) {
        // The table is written in Windows-1252 here, as the data file is; the texts are UTF-8.
        EXPECT_EQ(pagivox::shell::LoadResource(3000 + c.n), platform::ToUtf8(c.english)) << "English " << c.n;
        EXPECT_EQ(pagivox::shell::LoadResource(c.n), platform::ToUtf8(c.spanish)) << "Spanish " << c.n;
    }
}

// A --lang argument wins over the locale in both directions, may be written with a space or an
// equals sign, and may follow a book path. From the locale only the language part counts and it
// must be exactly "es", so "es_AR.UTF-8" is Spanish but "estonian" is not. English is the answer
// for everything else in the table.
TEST(Language, ChosenFromArgumentsThenLang) {
    using pagivox::shell::Language;
    struct Case {
        std::vector<std::string> args;
        const char* lang;
        Language expected;
    } cases[] = {
        {{}, "", Language::English},
        {{}, "C.UTF-8", Language::English},
        {{}, "es", Language::Spanish},
        {{}, "es_AR.UTF-8", Language::Spanish},
        {{}, "es_ES@euro", Language::Spanish},
        {{}, "et_EE.UTF-8", Language::English},
        {{}, "estonian", Language::English},
        {{"--lang", "es"}, "en_US.UTF-8", Language::Spanish},
        {{"/books/demo", "--lang=es"}, "", Language::Spanish},
        {{"--lang", "en"}, "es_MX.UTF-8", Language::English},
        {{"--lang"}, "es_MX", Language::Spanish},  // no value: LANG decides
    };
    for (const auto& c : cases) EXPECT_EQ(pagivox::shell::ChooseLanguage(c.args, c.lang), c.expected) << c.lang;
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty is returned as it stands.
// The search doesn't go on to look for a Spanish one: LC_ALL "C" hides a Spanish LANG.
TEST(Language, LocaleOfMessagesInThePosixOrder) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        // With none of the three set, the result is an empty string, which ChooseLanguage takes as
        // English.
        std::string expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "es_AR.UTF-8", "es_AR.UTF-8"},
        {nullptr, "es_ES", "C.UTF-8", "es_ES"},  // LC_MESSAGES before LANG
        {"es_MX", "en_GB", "C", "es_MX"},        // LC_ALL before both
        {"C", nullptr, "es_ES.UTF-8", "C"},      // also when it names no Spanish
        {"", "es", "C", "es"},                   // empty counts as not set
        {"", "", "es", "es"},
    };
    for (const auto& c : cases) {
        // Stands in for the environment lookup, so each row has its own variables and the
        // environment of the test process is neither read nor changed. Any other name answers
        // nullptr, as for a variable that isn't set.
        const auto env = [&](const char* name) -> const char* {
            // Copied into a string so that == compares the characters. Between two char pointers
            // it would compare addresses.
            const std::string n = name;
            return n == "LC_ALL" ? c.lcAll : n == "LC_MESSAGES" ? c.lcMessages : n == "LANG" ? c.lang : nullptr;
        };
        EXPECT_EQ(pagivox::shell::MessagesLocale(env), c.expected) << c.expected;
    }
}

}  // namespace

#pragma once
// The interface texts of the program, in English and Spanish, looked up by message number.
// The table is the compiled-in resource "strings.txt"; the data file is Windows-1252 and every text comes out as UTF-8.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pagivox::shell {

enum class Language { English, Spanish };

// The text of message n in the current language: resource 3000 + n for English, resource n for
// Spanish. A number without a text answers "" (nothing is reported).
std::string LoadText(int n);
// The text of string resource `id` as it stands in the table ("" when there is none).
std::string LoadResource(int id);

void SetLanguage(Language language);
Language CurrentLanguage();

// The language the programs start in: "--lang es" / "--lang=es" (or "en") among the arguments
// wins; otherwise a locale value (MessagesLocale) naming a Spanish locale ("es", "es_AR.UTF-8" ...) picks Spanish;
// everything else is English.
Language ChooseLanguage(const std::vector<std::string>& args, std::string_view langVariable);
// The locale that names the language of messages, in the order POSIX gives: LC_ALL, then
// LC_MESSAGES, then LANG, the first that is set and not empty ("" when none is).
std::string MessagesLocale(const std::function<const char*(const char*)>& getenv);
// ChooseLanguage over the program's arguments and MessagesLocale of the environment, then
// SetLanguage.
void SetLanguageFromCommandLine(int argc, char** argv);

}  // namespace pagivox::shell

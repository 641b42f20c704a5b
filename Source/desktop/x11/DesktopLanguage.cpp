/*
 * Sets the program's language from the environment and the languages carried.
 */
#include "DesktopLanguage.h"

#include "Language.h"

#include <cstdlib>

void use_desktop_language()
{
    // The lookup returns null for an unset variable.
    glimt_language::use (glimt_language::chosen_by_environment ([] (const char* name) { return std::getenv (name); },
                                                                 glimt_language::carried()));
}

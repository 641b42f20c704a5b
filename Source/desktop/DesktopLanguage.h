// The language the learner's desktop asks programs to speak.

#pragma once

// Makes the desktop's language, where Glimt carries it, the language of every
// text from now on; English otherwise. On Linux the environment's language
// variables say which, as for every gettext program; on Windows the user's
// display language. The process's locale is left as it is.
void use_desktop_language();

// JUCE includes libjpeg's header inside a namespace of its own. On Windows,
// rpcndr.h has already declared `boolean` globally, so libjpeg declares none
// there, and JUCE's JPEG reader, which names it inside that namespace, would
// not compile: declare it as libjpeg would.
typedef unsigned char boolean;
#define HAVE_BOOLEAN
#include_next <jpeglib.h>

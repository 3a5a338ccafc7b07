/* stb_vorbis's implementation for the fuzz target only; the engine links
   the one in libstb. */
#include <stb_vorbis.h>

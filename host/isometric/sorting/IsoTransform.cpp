#include "host/isometric/sorting/IsoTransform.h"

// IsoTransform has no behaviour of its own; this unit anchors its type.

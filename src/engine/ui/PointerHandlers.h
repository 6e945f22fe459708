#pragma once
// The pointer events a component can take, one interface each. A component implements the interfaces
// it wants; the event system sends each event to the first active, enabled handler of that kind on
// the element hit or its parents (enter and exit go to every object between the old and new hover and
// their common parent). Handlers run on the main thread inside the UI system's frame hook; a handler
// that throws is logged and the event is dropped.

#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerEnterHandler.h"
#include "engine/ui/IPointerExitHandler.h"
#include "engine/ui/IPointerUpHandler.h"

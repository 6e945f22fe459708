#pragma once
// The pointer events a component can take, one interface each. A component implements the interfaces
// it wants; the event system sends each event to the first active, enabled handler of that kind on
// the element hit or its parents (enter and exit go to every object between the old and new hover and
// their common parent). Drags go to the first drag handler above the element pressed, scrolls to the
// first scroll handler above the element the mouse hovers. Handlers run on the main thread inside the
// UI system's frame hook; a handler that throws is logged and the event is dropped.

#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerEnterHandler.h"
#include "engine/ui/IPointerExitHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/IScrollHandler.h"

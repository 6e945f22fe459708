/*
 * Unlinks an overlay from its renderer on destruction and tells desktop GL from GLES.
 */
#include "engine/render/RenderOverlay.h"

#include <epoxy/gl.h>

#include "engine/render/RenderSystem.h"

namespace engine {

RenderOverlay::~RenderOverlay() {
  if (attachedTo_) attachedTo_->RemoveOverlay(*this);
}

bool RenderOverlay::UsesGles() { return !epoxy_is_desktop_gl(); }

}  // namespace engine

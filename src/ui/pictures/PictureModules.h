#pragma once

namespace meddesk {

// Registers the device pictures window "器械图片(例)" with the picker openers, so that
// ShowGoodsPicture opens it.
void RegisterPictureModules();

} // namespace meddesk

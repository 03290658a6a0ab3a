#pragma once
// The sprite of smoke and dust: a billowing cloud in the alpha of a white texture, so that the
// particle's colour and the scene's light paint it.

#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>

namespace sm {

/// A `size` x `size` puff of a few overlapping lumps frayed by noise, densest near the centre and
/// gone before the rim; `seed` chooses the lumps.
std::shared_ptr<Texture> MakePuffTexture(int size, uint32_t seed);

} // namespace sm

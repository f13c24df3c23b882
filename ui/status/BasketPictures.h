// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace scratchwell {

// The two state pictures, each with 16, 32 and 48 pixel images: index 0 the empty wicker
// basket (nothing found), index 1 the basket full of crumpled paper (something to clear).
QIcon BasketPicture(int index);

}  // namespace scratchwell

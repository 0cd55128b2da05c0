#pragma once

namespace kinroll::model {

// The cursor as the terminal shows it; the two visible shapes are the
// DECSCUSR styles the renderer sends.
enum class CursorShape {
  hidden,
  underline,  // overwrite mode of the line editor (steady underline, style 4)
  block,      // insert mode of the line editor (steady block, style 2)
};

}  // namespace kinroll::model

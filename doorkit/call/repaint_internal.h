#pragma once
// The repaint inside the kit, beside repaint.h: its run after a chat, a
// shell or a new screen size, and the hook of the input field that waits.
// Not installed.
#include <functional>

#include "doorkit/door.h"

namespace doorkit {

// Runs the door's hook, then the waiting field's.
void DoorRepaint(Door& door);

// Sets a field's repaint for as long as the field waits, and puts back the
// one before it when the field is done.
class FieldRepaint {
 public:
  FieldRepaint(Door& door, std::function<void()> repaint);
  ~FieldRepaint();
  FieldRepaint(const FieldRepaint&) = delete;
  FieldRepaint& operator=(const FieldRepaint&) = delete;

 private:
  Door& door_;
  std::function<void()> before_;
};

}  // namespace doorkit

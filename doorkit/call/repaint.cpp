/*
 * Keeps two hooks, the door's and the waiting field's, and skips an empty one.
 */
#include "doorkit/call/repaint.h"

#include <utility>

#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/repaint_internal.h"

namespace doorkit {

void DoorSetRepaint(Door& door, std::function<void()> hook) { door.Repaint = std::move(hook); }

void DoorRepaint(Door& door) {
  if (door.Repaint) door.Repaint();
  if (CallOf(door).RepaintField) CallOf(door).RepaintField();
}

FieldRepaint::FieldRepaint(Door& door, std::function<void()> repaint)
    : door_(door), before_(std::exchange(CallOf(door).RepaintField, std::move(repaint))) {}

// Nested fields must end in reverse order, as local objects do, or the wrong hook comes back.
FieldRepaint::~FieldRepaint() { CallOf(door_).RepaintField = std::move(before_); }

}  // namespace doorkit

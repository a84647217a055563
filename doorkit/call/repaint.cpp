#include "doorkit/call/repaint.h"

#include <utility>

#include "doorkit/call/repaint_internal.h"

namespace doorkit {

void DoorSetRepaint(Door& door, std::function<void()> hook) { door.Repaint = std::move(hook); }

void DoorRepaint(Door& door) {
  if (door.Repaint) door.Repaint();
  if (door.RepaintField) door.RepaintField();
}

FieldRepaint::FieldRepaint(Door& door, std::function<void()> repaint)
    : door_(door), before_(std::exchange(door.RepaintField, std::move(repaint))) {}

FieldRepaint::~FieldRepaint() { door_.RepaintField = std::move(before_); }

}  // namespace doorkit

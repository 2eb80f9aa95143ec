#pragma once
// The pointer events a component can take. The event system dispatches each to the components
// of one object that implement its interface and are active and enabled (see event_system.h
// for which object). A component implements the ones it wants.
namespace ruvo::engine {

class PointerEventData;

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  /// The pointer came over the object (or a child of it).
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};

class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  /// The pointer left the object (and its children).
  virtual void OnPointerExit(PointerEventData& data) = 0;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  /// A button was pressed over the object; data.button tells which.
  virtual void OnPointerDown(PointerEventData& data) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  /// The button pressed over the object was released (wherever the pointer is now).
  virtual void OnPointerUp(PointerEventData& data) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  /// A button was pressed and released over the object without dragging.
  virtual void OnPointerClick(PointerEventData& data) = 0;
};

class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  /// The pointer moved past the drag threshold with the button held.
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  /// The pointer moved while dragging.
  virtual void OnDrag(PointerEventData& data) = 0;
};

class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  /// The button was released after a drag.
  virtual void OnEndDrag(PointerEventData& data) = 0;
};

}  // namespace ruvo::engine

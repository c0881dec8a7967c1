// Form-control state: values of text fields and selects, the disabled and
// checked states, radio groups and the selected option of a select.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "dom/attribute_write.hpp"
#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dunmere/dunmere.hpp"

namespace dunmere {

namespace {

using dom::TagId;

// Null counts as not an element, so every public call below can take any pointer and return early.
bool is_element(const Node* node) { return node != nullptr && node->type == dom::NodeType::Element; }

// Expects a non-null element. Only text inputs and textareas keep their value in the node's own
// text; other input kinds use the value attribute in get_value and set_value.
bool is_text_control(const Node* element) {
  return (element->tag_id == TagId::Input && element->input_kind == dom::InputKind::Text) ||
         element->tag_id == TagId::Textarea;
}

bool is_option(const Node* node) { return is_element(node) && node->tag_id == TagId::Option; }
bool is_checked(const Node* node) { return (node->state & dom::StateChecked) != 0; }

// An empty attribute may have a null value pointer, so it maps to an empty view.
std::string_view attribute_value(const dom::AttributeRecord* record) {
  return {record->value != nullptr ? record->value : "", record->length};
}

// The next node after `node` in document order inside `top`'s subtree
// (generated nodes skipped), walking over parent links so depth costs no
// stack.
Node* next_in_subtree(Node* node, const Node* top) {
  // Pre-order step: descend first, otherwise climb until an ancestor below top has a next sibling.
  // Example: with top S holding A (child a1) and B, a1 climbs to A and yields B; B climbs to S and
  // the walk ends, so S's own siblings are never visited.
  if (Node* child = dom::first_real_child(node)) return child;
  while (node != top) {
    if (Node* sibling = dom::next_real_sibling(node)) return sibling;
    node = node->parent;
  }
  return nullptr;
}

// The select's options in document order, wrappers between them included.
Node* first_option(Node* select) {
  // The walk starts after the select itself and finds options at any depth.
  for (Node* node = next_in_subtree(select, select); node != nullptr; node = next_in_subtree(node, select)) {
    if (is_option(node)) return node;
  }
  return nullptr;
}
Node* next_option(Node* option, Node* select) {
  for (Node* node = next_in_subtree(option, select); node != nullptr; node = next_in_subtree(node, select)) {
    if (is_option(node)) return node;
  }
  return nullptr;
}

// The nearest Select ancestor; the search stops at the first null or non-element parent.
Node* owning_select(Node* option) {
  for (Node* node = option->parent; is_element(node); node = node->parent) {
    if (node->tag_id == TagId::Select) return node;
  }
  return nullptr;
}

// Presence alone makes a select multiple, whatever the value; a failed name lookup counts as
// absent.
bool is_multiple(const Node* select) {
  Result<dom::Atom> multiple = select->document->atoms.lookup_name("multiple", 8);
  return multiple.ok() && dom::find_attribute(select, multiple.value()) != nullptr;
}

// Whether the text of `option`'s descendant text nodes, taken together,
// equals `text`; compared piece by piece, so the scratch buffer (which the
// caller's text may live in) is left alone.
bool option_text_equals(Node* option, const char* text, std::size_t length) {
  // matched never exceeds length, so length - matched cannot wrap, and the size check keeps memcmp
  // inside the caller's text. Example: pieces "Re" and "d" against "Red" match 2 then 3 bytes and
  // give true; against "Redo" the loop ends at 3 of 4 and gives false.
  std::size_t matched = 0;
  for (Node* node = next_in_subtree(option, option); node != nullptr; node = next_in_subtree(node, option)) {
    if (node->type != dom::NodeType::Text || node->text_length == 0) continue;
    if (node->text_length > length - matched || std::memcmp(node->text, text + matched, node->text_length) != 0) {
      return false;
    }
    matched += node->text_length;
  }
  return matched == length;
}

// A value attribute decides even when it is empty: an option with value="" and text "Red" does not
// match "Red".
bool option_value_equals(Node* option, const char* text, std::size_t length) {
  if (const dom::AttributeRecord* value = dom::find_attribute(option, dom::kAtomValue)) {
    return attribute_value(value) == std::string_view(text != nullptr ? text : "", length);
  }
  return option_text_equals(option, text, length);
}

void set_checked_bit(Node* node, bool checked) {
  if (checked) {
    node->state |= dom::StateChecked;
  } else {
    node->state &= static_cast<std::uint16_t>(~dom::StateChecked);
  }
  dom::mark(node, dom::DirtyStyle | dom::DirtyPaint);
}

// Makes `chosen` the select's one selected option.
void choose_option(Node* select, Node* chosen) {
  // Every option other than chosen is unchecked, so this also collapses a multiple select to one
  // selection; the select is marked only if some bit actually flipped.
  bool changed = false;
  for (Node* option = first_option(select); option != nullptr; option = next_option(option, select)) {
    if (is_checked(option) != (option == chosen)) {
      set_checked_bit(option, option == chosen);
      changed = true;
    }
  }
  if (changed) dom::mark(select, dom::DirtyLayout | dom::DirtyPaint);
}

// Unchecks every other checked radio of the document in `radio`'s group (the
// same non-empty "name", byte for byte). The whole document is walked, at
// any depth.
void uncheck_group(Node* radio) {
  Document* document = radio->document;
  Result<dom::Atom> name_atom = document->atoms.lookup_name("name", 4);
  if (!name_atom.ok()) return;
  const dom::AttributeRecord* own = dom::find_attribute(radio, name_atom.value());
  // A radio with no name or an empty name has no group, so nothing else is unchecked.
  if (own == nullptr || own->length == 0) return;
  const std::string_view group = attribute_value(own);
  for (Node* node = next_in_subtree(document->root, document->root); node != nullptr;
       node = next_in_subtree(node, document->root)) {
    if (node == radio || !is_element(node) || node->tag_id != TagId::Input ||
        node->input_kind != dom::InputKind::Radio || !is_checked(node)) {
      continue;
    }
    const dom::AttributeRecord* name = dom::find_attribute(node, name_atom.value());
    if (name != nullptr && attribute_value(name) == group) set_checked_bit(node, false);
  }
}

}  // namespace

std::string_view get_value(Node* element) {
  if (!is_element(element)) return {};
  // value_changed is set only by set_value. Before that, a text input falls through to its value
  // attribute and a textarea to its content.
  if (is_text_control(element) && element->value_changed) {
    return {element->text != nullptr ? element->text : "", element->text_length};
  }
  if (element->tag_id == TagId::Textarea) return text_content(element);
  // Only the first checked option in document order is reported, so a multiple select yields one
  // value; with none checked the result is empty.
  if (element->tag_id == TagId::Select) {
    for (Node* option = first_option(element); option != nullptr; option = next_option(option, element)) {
      if (!is_checked(option)) continue;
      if (const dom::AttributeRecord* value = dom::find_attribute(option, dom::kAtomValue)) {
        return attribute_value(value);
      }
      return text_content(option);
    }
    return {};
  }
  if (const dom::AttributeRecord* value = dom::find_attribute(element, dom::kAtomValue)) {
    return attribute_value(value);
  }
  return {};
}

EngineStatus set_value(Node* element, const char* text, std::size_t length) {
  // The text is stored with a 32-bit length, so longer input is refused before anything changes.
  if (!is_element(element) || (text == nullptr && length != 0) || length > UINT32_MAX) {
    return dom::fail(EngineStatus::BadArgument, "set_value: bad argument");
  }
  if (is_text_control(element)) {
    // If storing the text fails, value_changed and the dirty bits are left as they were.
    if (EngineStatus status = dom::node_set_text(element, text, length); status != EngineStatus::Ok) return status;
    element->value_changed = true;
    dom::mark(element, dom::DirtyLayout | dom::DirtyPaint);
    return EngineStatus::Ok;
  }
  if (element->tag_id == TagId::Select) {
    // With duplicate values, the first matching option in document order wins.
    for (Node* option = first_option(element); option != nullptr; option = next_option(option, element)) {
      if (option_value_equals(option, text, length)) {
        choose_option(element, option);
        return EngineStatus::Ok;
      }
    }
    // At most 64 bytes of the text appear in the message.
    return dom::fail(EngineStatus::BadArgument, "set_value: no option has the value '%.*s'",
                     static_cast<int>(length < 64 ? length : 64), text != nullptr ? text : "");
  }
  // Other elements keep their value in the attribute.
  return dom::set_attribute_atom(element, dom::kAtomValue, text, length);
}

void set_disabled(Node* element, bool disabled) {
  if (!is_element(element)) return;
  const bool attribute = dom::find_attribute(element, dom::kAtomDisabled) != nullptr;
  const bool state = (element->state & dom::StateDisabled) != 0;
  // The element is rewritten unless both the attribute and the state bit already agree with the
  // request. Enabling clears both; disabling writes only the attribute here.
  if (attribute == disabled && state == disabled) return;
  if (disabled) {
    // Out of memory: the element stays as it was.
    if (dom::set_attribute_atom(element, dom::kAtomDisabled, "", 0) != EngineStatus::Ok) return;
  } else {
    remove_attribute(element, "disabled", 8);
    element->state &= static_cast<std::uint16_t>(~dom::StateDisabled);
  }
  dom::mark(element, dom::DirtyStyle | dom::DirtyPaint);
}

void set_checked(Node* element, bool checked) {
  if (!is_element(element)) return;
  const bool toggle = element->tag_id == TagId::Input && (element->input_kind == dom::InputKind::Checkbox ||
                                                          element->input_kind == dom::InputKind::Radio);
  // Only checkbox and radio inputs and options respond; other elements are ignored.
  if (!toggle && element->tag_id != TagId::Option) return;
  if (is_checked(element) == checked) return;
  // The group is cleared before this radio is checked; unchecking a radio leaves the other radios
  // alone.
  if (checked && element->input_kind == dom::InputKind::Radio && element->tag_id == TagId::Input) {
    uncheck_group(element);
  }
  if (element->tag_id != TagId::Option) {
    set_checked_bit(element, checked);
    return;
  }
  Node* select = owning_select(element);
  // An option outside any select just flips its own bit.
  if (select == nullptr) {
    set_checked_bit(element, checked);
    return;
  }
  // In a single select, checking goes through choose_option so the others clear. Unchecking only
  // clears the bit, which can leave none selected, and selected_index then returns -1.
  if (checked && !is_multiple(select)) {
    choose_option(select, element);
    return;
  }
  set_checked_bit(element, checked);
  dom::mark(select, dom::DirtyLayout | dom::DirtyPaint);
}

std::int32_t selected_index(Node* select) {
  if (!is_element(select) || select->tag_id != TagId::Select) return -1;
  std::int32_t index = 0;
  // Counts every option in the subtree in document order. Example: options A and checked B give 1.
  for (Node* option = first_option(select); option != nullptr; option = next_option(option, select), ++index) {
    if (is_checked(option)) return index;
  }
  return -1;
}

EngineStatus select_index(Node* select, std::int32_t index) {
  // A negative index, a non-select, or an index past the last option all fail with the same
  // message; with 3 options, index 3 ends the loop and fails.
  if (is_element(select) && select->tag_id == TagId::Select && index >= 0) {
    std::int32_t at = 0;
    for (Node* option = first_option(select); option != nullptr; option = next_option(option, select), ++at) {
      if (at == index) {
        choose_option(select, option);
        return EngineStatus::Ok;
      }
    }
  }
  return dom::fail(EngineStatus::BadArgument, "select_index: bad argument");
}

}  // namespace dunmere

/*
 * Creates and frees a document and grows its scratch buffer. document_create builds the record in
 * raw heap memory, then the atom table and the root node; either failure runs the destructor and
 * frees the block, an atom-table status other than out of memory passing through unchanged.
 * document_destroy frees the deferred and detached subtrees before the tree under the root, then
 * both text buffers and the record.
 */
#include "dom/document.hpp"

#include <cstdint>
#include <cstring>
#include <new>

#include "dom/alloc.hpp"
#include "dom/last_error.hpp"
#include "dunmere/testing.hpp"

namespace dunmere {
namespace dom {

namespace {

constexpr std::uint32_t kFirstScratchCapacity = 256;

// Frees every subtree heading one of the two lists.
void destroy_list(Node*& first) {
  // `first` refers to the document's own list head; node_unlink takes the head off its list, which
  // advances that field, so the loop ends once the list is empty.
  while (first != nullptr) {
    Node* head = first;
    node_unlink(head);
    destroy_subtree(head);
  }
}

}  // namespace

Result<Document*> document_create() {
  void* block = heap_allocate(sizeof(Document));
  if (block == nullptr) return fail_out_of_memory();
  Document* document = new (block) Document();  // value-initialised: every field not set below is zero
  if (EngineStatus status = document->atoms.create(); status != EngineStatus::Ok) {
    document->~Document();
    heap_free(block);
    return status == EngineStatus::OutOfMemory ? fail_out_of_memory() : status;
  }
  Result<Node*> root = node_allocate(document, NodeType::DocumentRoot);
  if (!root.ok()) {
    document->~Document();
    heap_free(block);
    return fail_out_of_memory();
  }
  document->root = root.value();
  return document;
}

void document_destroy(Document* document) {
  if (document == nullptr) return;
  // Nothing may be queued for later any more: everything goes now.
  document->dispatch_depth = 0;
  destroy_list(document->deferred_first);
  destroy_list(document->detached_first);
  if (document->root != nullptr) {
    Node* root = document->root;
    document->root = nullptr;
    destroy_subtree(root);
  }
  heap_free(document->scratch);
  heap_free(document->dump);
  document->~Document();
  heap_free(document);
}

EngineStatus scratch_reserve(Document* document, std::size_t bytes) {
  // Example: an empty buffer asked for 300 bytes starts at 256 and doubles to 512; the first
  // scratch_length bytes are copied over.
  if (bytes <= document->scratch_capacity) return EngineStatus::Ok;
  if (bytes > UINT32_MAX) return fail_out_of_memory();
  std::uint64_t capacity = document->scratch_capacity == 0 ? kFirstScratchCapacity : document->scratch_capacity;
  while (capacity < bytes) capacity *= 2;
  if (capacity > UINT32_MAX) capacity = UINT32_MAX;
  char* grown = static_cast<char*>(heap_allocate(static_cast<std::size_t>(capacity)));
  if (grown == nullptr) return fail_out_of_memory();
  if (document->scratch_length != 0) std::memcpy(grown, document->scratch, document->scratch_length);
  heap_free(document->scratch);
  document->scratch = grown;
  document->scratch_capacity = static_cast<std::uint32_t>(capacity);
  return EngineStatus::Ok;
}

}  // namespace dom

Node* document_root(Document* document) { return document == nullptr ? nullptr : document->root; }

std::uint32_t node_count(Document* document) { return document == nullptr ? 0 : document->node_count; }

}  // namespace dunmere

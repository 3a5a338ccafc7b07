#pragma once

namespace engine {

// A doubly linked list threaded through a Link member of its items, for
// queues that items join and leave all the time (dirty lists, listeners):
// joining, leaving and taking the whole list never allocate, and an item
// leaves in O(1) from wherever it is, also while its list is being drained.
// An item is in at most one list per Link; the Link leaves on destruction.
template <class T>
class IntrusiveList {
 public:
  class Link {
   public:
    explicit Link(T* owner) noexcept : owner_(owner) {}
    ~Link() { Unlink(); }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool linked() const noexcept { return next_ != nullptr; }
    T* owner() const noexcept { return owner_; }
    void Unlink() noexcept {
      if (next_ == nullptr) return;
      prev_->next_ = next_;
      next_->prev_ = prev_;
      prev_ = nullptr;
      next_ = nullptr;
    }

   private:
    friend class IntrusiveList;
    T* owner_;
    Link* prev_ = nullptr;
    Link* next_ = nullptr;
  };

  IntrusiveList() noexcept : head_(nullptr) { head_.prev_ = head_.next_ = &head_; }
  ~IntrusiveList() { Clear(); }
  IntrusiveList(const IntrusiveList&) = delete;
  IntrusiveList& operator=(const IntrusiveList&) = delete;

  bool empty() const noexcept { return head_.next_ == &head_; }

  // Appends; a link already in a list stays where it is.
  void PushBack(Link& link) noexcept {
    if (link.linked()) return;
    link.prev_ = head_.prev_;
    link.next_ = &head_;
    head_.prev_->next_ = &link;
    head_.prev_ = &link;
  }

  // Takes the first item out; nullptr when empty.
  T* PopFront() noexcept {
    if (empty()) return nullptr;
    Link* first = head_.next_;
    first->Unlink();
    return first->owner_;
  }

  // Moves every item to the end of `into`, in order.
  void SpliceInto(IntrusiveList& into) noexcept {
    if (empty() || &into == this) return;
    Link* first = head_.next_;
    Link* last = head_.prev_;
    first->prev_ = into.head_.prev_;
    into.head_.prev_->next_ = first;
    last->next_ = &into.head_;
    into.head_.prev_ = last;
    head_.prev_ = head_.next_ = &head_;
  }

  // Calls visit(T&) for each item in order; the visited item may leave the
  // list, no other may.
  template <class Visit>
  void ForEach(Visit&& visit) {
    for (Link* link = head_.next_; link != &head_;) {
      Link* next = link->next_;
      visit(*link->owner_);
      link = next;
    }
  }

  void Clear() noexcept {
    while (!empty()) head_.next_->Unlink();
  }

 private:
  Link head_;
};

}  // namespace engine

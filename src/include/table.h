// Fixed-capacity tables with the 1-based (or other fixed) index ranges of the
// design. Every access is checked: an index out of range ends the run with an
// internal-error message and never touches memory outside the table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <deque>
#include <new>
#include <type_traits>
#include <vector>

#include "runstop.h"

namespace qtv {

[[noreturn]] [[gnu::noinline, gnu::cold]] inline void tableindexstop(long i, long lo, long hi) {
    internalstop("table index " + std::to_string(i) + " outside " + std::to_string(lo) + ".." +
                 std::to_string(hi));
}

// Gives a struct of large tables its fresh state where it stands: no
// temporary copy of the tables is built, copied and freed. Every member
// sets its own initial value, so the struct is not zeroed whole before its
// constructor runs.
template <typename T>
void rebuild(T& x) {
    x.~T();
    new (&x) T;
}

// One-dimensional table indexed lo..hi.
template <typename T, long Lo, long Hi>
class Range {
   public:
    static constexpr long lo = Lo;
    static constexpr long hi = Hi;
    static constexpr std::size_t size = static_cast<std::size_t>(Hi - Lo + 1);

    T& operator()(long i) { return data_[slot(i)]; }
    const T& operator()(long i) const { return data_[slot(i)]; }
    void fill(const T& v) { data_.fill(v); }
    static bool inrange(long i) { return i >= Lo && i <= Hi; }
    // Moves entries Lo+d.. down to Lo.., defaults coming in at the end; a
    // negative d stops as the access of entry Lo+d would.
    void shiftdown(long d) {
        if (d < 0) tableindexstop(Lo + d, Lo, Hi);
        const auto k = static_cast<std::ptrdiff_t>(d < static_cast<long>(size) ? d : static_cast<long>(size));
        std::copy(data_.begin() + k, data_.end(), data_.begin());
        std::fill(data_.end() - k, data_.end(), T{});
    }

   private:
    static std::size_t slot(long i) {
        if (i < Lo || i > Hi) tableindexstop(i, Lo, Hi);
        return static_cast<std::size_t>(i - Lo);
    }
    std::array<T, size> data_{};
};

// One-dimensional table indexed 1..N.
template <typename T, long N>
using Table = Range<T, 1, N>;

// A table indexed Lo..Hi like Range, checked the same way, whose storage
// holds only the entries up to the highest one written: a score uses a few of
// the thousands of bars or systems the tables allow, and the rest is neither
// zeroed nor touched. Every entry past the stored part reads as the fill
// value (T{} until fill is called). Room for the whole range is reserved at
// the first write (reserved memory is not touched), so that the storage never
// moves and a reference to an entry stays valid while later entries are
// added.
template <typename T, long Lo, long Hi>
class LazyRange {
   public:
    static constexpr long lo = Lo;
    static constexpr long hi = Hi;
    static constexpr std::size_t size = static_cast<std::size_t>(Hi - Lo + 1);

    T& operator()(long i) {
        std::size_t s = slot(i);
        if (s >= data_.size()) {
            if constexpr (!std::is_same_v<T, bool>)
                if (data_.capacity() < size) data_.reserve(size);
            data_.resize(s + 1, blank_);
        }
        return data_[s];
    }
    const T& operator()(long i) const {
        std::size_t s = slot(i);
        return s < data_.size() ? data_[s] : blank_;
    }
    // Every entry becomes v.
    void fill(const T& v) {
        data_.clear();
        blank_ = v;
    }
    static bool inrange(long i) { return i >= Lo && i <= Hi; }
    // The highest index written so far (Lo - 1 when none was): every entry
    // above it reads as the fill value.
    long laststored() const { return Lo - 1 + static_cast<long>(data_.size()); }

   private:
    static std::size_t slot(long i) {
        if (i < Lo || i > Hi) tableindexstop(i, Lo, Hi);
        return static_cast<std::size_t>(i - Lo);
    }
    // A vector of bool holds no real bools; a deque stays in place too.
    std::conditional_t<std::is_same_v<T, bool>, std::deque<T>, std::vector<T>> data_;
    T blank_{};
};

template <typename T, long N>
using LazyTable = LazyRange<T, 1, N>;

// Two-dimensional table indexed (1..N1, 1..N2) unless other lower bounds are
// given; the first index varies fastest in storage.
template <typename T, long N1, long N2, long Lo1 = 1, long Lo2 = 1>
class Table2 {
   public:
    T& operator()(long i, long j) { return data_[slot(i, j)]; }
    const T& operator()(long i, long j) const { return data_[slot(i, j)]; }
    void fill(const T& v) { data_.fill(v); }
    // Moves entries (i, j + d) to (i, j) for j from Lo2 to last, defaults
    // coming in where j + d passes last. The range is checked once; a
    // negative d stops as the access of entry (i, Lo2 + d) would.
    void shiftrow(long i, long last, long d) {
        if (last < Lo2) return;
        slot(i, last);
        if (d < 0) slot(i, Lo2 + d);
        constexpr long stride = N1 - Lo1 + 1;
        T* row = data_.data() + (i - Lo1);
        const long n = last - Lo2 + 1;
        const long keep = d < n ? n - d : 0;
        for (long k = 0; k < keep; ++k) row[k * stride] = row[(k + d) * stride];
        for (long k = keep; k < n; ++k) row[k * stride] = T{};
    }
    // The storage of entries (i, Lo2..last), the range checked once, for a
    // walk over them that steps by N1 - Lo1 + 1.
    T* checkedrow(long i, long last) {
        slot(i, last);
        return data_.data() + (i - Lo1);
    }

   private:
    static std::size_t slot(long i, long j) {
        if (i < Lo1 || i > N1) tableindexstop(i, Lo1, N1);
        if (j < Lo2 || j > N2) tableindexstop(j, Lo2, N2);
        return static_cast<std::size_t>((i - Lo1) + (j - Lo2) * (N1 - Lo1 + 1));
    }
    std::array<T, static_cast<std::size_t>((N1 - Lo1 + 1) * (N2 - Lo2 + 1))> data_{};
};

// A two-dimensional table (1..N1, 1..N2) of rows that fill from the front,
// such as the notes of a voice: it remembers for each row the highest entry
// reached through write access, so that clearing and shifting a row touch
// only that part. Every entry above the mark holds its default value.
template <typename T, long N1, long N2>
class FilledTable2 {
   public:
    T& operator()(long i, long j) {
        T& entry = table_(i, j);  // checks both indexes
        long& m = marks_[static_cast<std::size_t>(i - 1)];
        if (j > m) m = j;
        return entry;
    }
    const T& operator()(long i, long j) const { return table_(i, j); }
    void fill(const T& v) {
        table_.fill(v);
        marks_.fill(N2);
    }
    // The highest entry of row i that may differ from the default.
    long filled(long i) const { return mark(i); }
    // Sets row i back to default values.
    void clearrow(long i) {
        long& m = mark(i);
        // Shifted by its whole filled length, the row is all defaults; the
        // range is checked once.
        table_.shiftrow(i, m, m);
        m = 0;
    }
    // Moves entries d+1.. of row i to 1.., defaults coming in at the end.
    void shiftrow(long i, long d) {
        long& m = mark(i);
        table_.shiftrow(i, m, d);
        m = d >= m ? 0 : m - d;
    }
    // shiftrow(i, d) of this table and the others in one walk over the
    // longest filled part of their rows: the entries past a table's mark are
    // defaults already, so moving them leaves the same contents.
    template <typename... U>
    void shiftrowwith(long i, long d, FilledTable2<U, N1, N2>&... others) {
        const long last = std::max({mark(i), others.mark(i)...});
        if (last >= 1) {
            T* row = table_.checkedrow(i, last);
            if (d < 0) tableindexstop(1 + d, 1, N2);
            shiftcolumns(last, d, row, others.table_.checkedrow(i, last)...);
        }
        auto lower = [d](long& m) { m = d >= m ? 0 : m - d; };
        lower(mark(i));
        (lower(others.mark(i)), ...);
    }

   private:
    template <typename, long, long>
    friend class FilledTable2;
    template <typename... P>
    static void shiftcolumns(long n, long d, P*... rows) {
        const long keep = d < n ? n - d : 0;
        for (long k = 0; k < keep; ++k) ((rows[k * N1] = rows[(k + d) * N1]), ...);
        for (long k = keep; k < n; ++k) ((rows[k * N1] = P{}), ...);
    }
    long& mark(long i) {
        if (i < 1 || i > N1) tableindexstop(i, 1, N1);
        return marks_[static_cast<std::size_t>(i - 1)];
    }
    const long& mark(long i) const {
        if (i < 1 || i > N1) tableindexstop(i, 1, N1);
        return marks_[static_cast<std::size_t>(i - 1)];
    }
    Table2<T, N1, N2> table_;
    std::array<long, static_cast<std::size_t>(N1)> marks_{};
};

// A block list indexed 1..count that grows as entries are appended: it only
// holds what the block needs, so no score is refused for its room. Access is
// checked like the fixed tables.
template <typename T>
class List {
   public:
    T& operator()(long i) { return data_[slot(i)]; }
    const T& operator()(long i) const { return data_[slot(i)]; }
    long count() const { return static_cast<long>(data_.size()); }
    // Entry 1, checked like the others but without the count of the whole
    // list.
    const T& first() const {
        if (data_.empty()) tableindexstop(1, 1, 0);
        return data_.front();
    }
    // Appends an entry and returns its index.
    long append(const T& v = T{}) {
        data_.push_back(v);
        return count();
    }
    void clear() { data_.clear(); }
    // Sets the count to n: new entries are value-initialised, entries past n
    // are dropped.
    void resize(long n) { data_.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }
    // Makes room for entries 1..n; it never shrinks.
    void grow(long n) {
        if (n > count()) resize(n);
    }

   private:
    std::size_t slot(long i) const {
        if (i < 1 || i > count()) tableindexstop(i, 1, count());
        return static_cast<std::size_t>(i - 1);
    }
    std::deque<T> data_;  // a deque, so that a list of bool holds real bools
};

// One growing list for each index Lo..Hi (a track, a voice), addressed as
// (i, j) with j from 1 to the count of list i; both indexes are checked.
template <typename T, long Lo, long Hi>
class ListRange {
   public:
    T& operator()(long i, long j) { return rows_(i)(j); }
    const T& operator()(long i, long j) const { return rows_(i)(j); }
    long count(long i) const { return rows_(i).count(); }
    const T& first(long i) const { return rows_(i).first(); }
    // Makes room for entries 1..n of list i; it never shrinks.
    void grow(long i, long n) { rows_(i).grow(n); }

   private:
    Range<List<T>, Lo, Hi> rows_;
};

}  // namespace qtv

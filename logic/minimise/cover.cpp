#include "logic/minimise/cover.h"

#include "logic/minimise/local.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <queue>
#include <tuple>

namespace prombin::logic::detail {
namespace {


// Greedy cover: the column covering most rows (then the cheapest), with the
// reductions of the exact search after each choice. Kept incremental so that
// it scales to tens of thousands of rows: only rows that lost columns and
// columns that lost rows are checked again.
class TGreedy {
 public:
  TGreedy(const TCoverProblem& problem, const TRows& rows, const std::atomic<bool>* cancel)
      : Problem(problem),
        Cancel(cancel),
        RowCols(rows),
        ColRows(problem.columnRows.size()),
        RowLen(rows.size()),
        ColLen(problem.columnRows.size(), 0),
        RowAlive(rows.size(), 1),
        ColAlive(problem.columnRows.size(), 0),
        RowMark(rows.size(), 0),
        ColMark(problem.columnRows.size(), 0),
        RowQueued(rows.size(), 0),
        ColQueued(problem.columnRows.size(), 0) {
    Left = rows.size();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      RowLen[r] = static_cast<int>(rows[r].size());
      for (const int c : rows[r]) {
        ColRows[c].push_back(static_cast<int>(r));
        ColAlive[c] = 1;
      }
    }
    for (std::size_t c = 0; c < ColRows.size(); ++c) {
      ColLen[c] = static_cast<int>(ColRows[c].size());
      if (ColAlive[c]) Heap.push({ColLen[c], -Problem.cost[c], -static_cast<int>(c)});
    }
  }

  // The columns taken, appended to chosen; returns their cost, or -1 when cancelled.
  std::int64_t Run(std::vector<int>& chosen) {
    std::int64_t cost = 0;
    for (std::uint32_t turn = 1;; ++turn) {
      if (turn % 1024 == 0 && Cancel && Cancel->load(std::memory_order_relaxed)) return -1;
      while (!Essential.empty() || !DirtyRows.empty() || !DirtyCols.empty()) {
        if (!Essential.empty()) {
          const int r = Essential.back();
          Essential.pop_back();
          if (!RowAlive[r]) continue;
          for (const int c : RowCols[r])
            if (ColAlive[c]) {
              cost += Take(c, chosen);
              break;
            }
        } else if (!DirtyRows.empty()) {
          const int r = DirtyRows.back();
          DirtyRows.pop_back();
          RowQueued[r] = 0;
          if (RowAlive[r]) DropRowsAbove(r);
        } else {
          const int c = DirtyCols.back();
          DirtyCols.pop_back();
          ColQueued[c] = 0;
          if (ColAlive[c]) DropIfDominated(c);
        }
      }
      if (Left == 0) return cost;
      const auto [count, minusCost, minusId] = Heap.top();
      Heap.pop();
      const int c = -minusId;
      if (!ColAlive[c]) continue;
      if (count != ColLen[c]) {
        Heap.push({ColLen[c], minusCost, minusId});
        continue;
      }
      cost += Take(c, chosen);
    }
  }

  std::int64_t Spent = 0;

 private:
  std::int64_t Take(int c, std::vector<int>& chosen) {
    chosen.push_back(c);
    ColAlive[c] = 0;
    for (const int r : ColRows[c])
      if (RowAlive[r]) KillRow(r);
    return Problem.cost[c];
  }

  void KillRow(int r) {
    RowAlive[r] = 0;
    --Left;
    for (const int c : RowCols[r]) {
      if (!ColAlive[c]) continue;
      if (--ColLen[c] == 0) {
        ColAlive[c] = 0;
      } else if (!ColQueued[c]) {
        ColQueued[c] = 1;
        DirtyCols.push_back(c);
      }
    }
    Spent += static_cast<std::int64_t>(RowCols[r].size());
  }

  void KillCol(int c) {
    ColAlive[c] = 0;
    for (const int r : ColRows[c]) {
      if (!RowAlive[r]) continue;
      if (--RowLen[r] == 1) Essential.push_back(r);
      if (!RowQueued[r]) {
        RowQueued[r] = 1;
        DirtyRows.push_back(r);
      }
    }
    Spent += static_cast<std::int64_t>(ColRows[c].size());
  }

  // Rows holding every column of r are covered whenever r is.
  void DropRowsAbove(int r) {
    int pivot = -1;
    for (const int c : RowCols[r]) {
      if (!ColAlive[c]) continue;
      ColMark[c] = 1;
      if (pivot < 0 || ColLen[c] < ColLen[pivot]) pivot = c;
    }
    if (pivot >= 0) {
      for (const int other : ColRows[pivot]) {
        if (other == r || !RowAlive[other] || RowLen[other] < RowLen[r]) continue;
        int shared = 0;
        for (const int c : RowCols[other]) shared += ColAlive[c] && ColMark[c];
        Spent += static_cast<std::int64_t>(RowCols[other].size());
        if (shared == RowLen[r]) KillRow(other);
      }
    }
    for (const int c : RowCols[r]) ColMark[c] = 0;
  }

  // A column whose rows a no dearer column also covers is never needed.
  void DropIfDominated(int c) {
    int pivot = -1;
    for (const int r : ColRows[c]) {
      if (!RowAlive[r]) continue;
      RowMark[r] = 1;
      if (pivot < 0 || RowLen[r] < RowLen[pivot]) pivot = r;
    }
    bool dominated = false;
    for (const int other : RowCols[pivot]) {
      if (other == c || !ColAlive[other] || ColLen[other] < ColLen[c] ||
          Problem.cost[other] > Problem.cost[c])
        continue;
      int shared = 0;
      for (const int r : ColRows[other]) shared += RowAlive[r] && RowMark[r];
      Spent += static_cast<std::int64_t>(ColRows[other].size());
      if (shared == ColLen[c]) {
        dominated = true;
        break;
      }
    }
    for (const int r : ColRows[c]) RowMark[r] = 0;
    if (dominated) KillCol(c);
  }

  const TCoverProblem& Problem;
  const std::atomic<bool>* Cancel;
  TRows RowCols;
  TRows ColRows;
  std::vector<int> RowLen, ColLen;
  std::vector<char> RowAlive, ColAlive, RowMark, ColMark, RowQueued, ColQueued;
  std::vector<int> Essential, DirtyRows, DirtyCols;
  std::size_t Left = 0;
  std::priority_queue<std::tuple<int, std::int64_t, int>> Heap;
};

// The cheapest cover: the reductions, a greedy cover to bound the search, then
// branch and bound within work; a cover it could not prove is polished.
class TSolver {
 public:
  TSolver(const TCoverProblem& problem, const TCoverEffort& effort,
          const std::atomic<bool>* cancel)
      : Problem(problem),
        Effort(effort),
        Work(effort.search),
        Cancel(cancel),
        Local(problem.columnRows.size(), -1),
        Mark(problem.columnRows.size(), 0) {}

  TCoverSolution Solve() {
    TRows rows = RowsOf(Problem);
    std::vector<int> chosen;
    std::int64_t cost = 0;
    if (!Reduce(rows, chosen, cost)) return {};
    Greedy(rows, chosen, cost);
    Search(std::move(rows), chosen, cost);
    if (Aborted && !Best.empty()) {
      Polish(Problem, Effort.polish, Cancel, Best, BestCost);
      Iterate(Problem, Effort.iterate, Cancel, Best, BestCost);
    }
    TCoverSolution solution;
    solution.columns = Best;
    solution.cost = BestCost;
    solution.optimal = !Aborted;
    return solution;
  }

 private:
  bool OutOfWork() {
    if (Aborted) return true;
    if (Spent > Work || (Cancel && Cancel->load(std::memory_order_relaxed))) Aborted = true;
    return Aborted;
  }

  // Columns of rows, local ids in Columns; each column's rows ascending.
  void BuildColumns(const TRows& rows) {
    for (const int c : Columns) Local[c] = -1;
    Columns.clear();
    for (auto& list : ColumnRows) list.clear();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      for (const int c : rows[r]) {
        if (Local[c] < 0) {
          Local[c] = static_cast<int>(Columns.size());
          Columns.push_back(c);
          if (ColumnRows.size() < Columns.size()) ColumnRows.emplace_back();
        }
        ColumnRows[Local[c]].push_back(r);
      }
      Spent += static_cast<std::int64_t>(rows[r].size());
    }
  }

  // Essential columns, dominated rows and dominated columns, until none is left.
  // False when a row can no longer be covered. After the first round only rows
  // that lost columns can newly be held by another.
  bool Reduce(TRows& rows, std::vector<int>& chosen, std::int64_t& cost) {
    std::vector<char> rowDirty(rows.size(), 1);
    for (;;) {
      if (!TakeEssentials(rows, rowDirty, chosen, cost)) return false;
      if (rows.empty()) return true;
      BuildColumns(rows);
      const bool rowsDropped = DropDominatedRows(rows, rowDirty);
      const bool columnsDropped = DropDominatedColumns(rows, rowDirty);
      if (!rowsDropped && !columnsDropped) return true;
    }
  }

  // The rows for which gone(r) holds taken out, rowDirty kept beside them.
  template <class F>
  static void EraseRows(TRows& rows, std::vector<char>& rowDirty, F&& gone) {
    std::size_t to = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (gone(r)) continue;
      if (to != r) {
        rows[to] = std::move(rows[r]);
        rowDirty[to] = rowDirty[r];
      }
      ++to;
    }
    rows.resize(to);
    rowDirty.resize(to);
  }

  // Columns alone in a row are in every cover: chosen, and their rows taken
  // out. False when a row has no column left.
  bool TakeEssentials(TRows& rows, std::vector<char>& rowDirty, std::vector<int>& chosen,
                      std::int64_t& cost) {
    std::vector<int> essential;
    for (const auto& row : rows) {
      if (row.empty()) return false;
      if (row.size() == 1 && !Mark[row[0]]) {
        Mark[row[0]] = 1;
        essential.push_back(row[0]);
      }
    }
    if (essential.empty()) return true;
    EraseRows(rows, rowDirty, [&](std::size_t r) {
      for (const int c : rows[r])
        if (Mark[c]) return true;
      return false;
    });
    for (const int c : essential) {
      Mark[c] = 0;
      chosen.push_back(c);
      cost += Problem.cost[c];
    }
    return true;
  }

  // A row that holds all the columns of another is covered whenever that one
  // is: taken out. Only dirty rows are compared; none is dirty afterwards.
  bool DropDominatedRows(TRows& rows, std::vector<char>& rowDirty) {
    const int nrows = static_cast<int>(rows.size());
    std::vector<char> rowGone(nrows, 0);
    std::vector<int> order;
    order.reserve(nrows);
    for (int r = 0; r < nrows; ++r)
      if (rowDirty[r]) order.push_back(r);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rows[a].size() < rows[b].size(); });
    bool removed = false;
    for (const int r : order) {
      if (rowGone[r]) continue;
      int pivot = rows[r][0];
      for (const int c : rows[r])
        if (ColumnRows[Local[c]].size() < ColumnRows[Local[pivot]].size()) pivot = c;
      for (const int other : ColumnRows[Local[pivot]]) {
        if (other == r || rowGone[other] || rows[other].size() < rows[r].size()) continue;
        Spent += static_cast<std::int64_t>(rows[r].size());
        if (std::includes(rows[other].begin(), rows[other].end(), rows[r].begin(),
                          rows[r].end())) {
          rowGone[other] = 1;
          removed = true;
        }
      }
    }
    std::fill(rowDirty.begin(), rowDirty.end(), 0);
    if (removed) {
      EraseRows(rows, rowDirty, [&](std::size_t r) { return rowGone[r] != 0; });
      BuildColumns(rows);
    }
    return removed;
  }

  // A column whose rows another no dearer column also covers is never needed:
  // taken out of every row, which becomes dirty.
  bool DropDominatedColumns(TRows& rows, std::vector<char>& rowDirty) {
    std::vector<char> colGone(Columns.size(), 0);
    bool dropped = false;
    for (int l = 0; l < static_cast<int>(Columns.size()); ++l) {
      const std::vector<int>& mine = ColumnRows[l];
      int pivot = mine[0];
      for (const int r : mine)
        if (rows[r].size() < rows[pivot].size()) pivot = r;
      for (const int other : rows[pivot]) {
        const int o = Local[other];
        if (o == l || colGone[o] || Problem.cost[other] > Problem.cost[Columns[l]]) continue;
        const std::vector<int>& theirs = ColumnRows[o];
        if (theirs.size() < mine.size()) continue;
        Spent += static_cast<std::int64_t>(mine.size());
        if (std::includes(theirs.begin(), theirs.end(), mine.begin(), mine.end())) {
          colGone[l] = 1;
          dropped = true;
          break;
        }
      }
    }
    if (!dropped) return false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::size_t before = rows[r].size();
      std::erase_if(rows[r], [&](int c) { return colGone[Local[c]] != 0; });
      if (rows[r].size() != before) rowDirty[r] = 1;
    }
    return true;
  }

  // Rows that share no column each need a column of their own.
  std::int64_t LowerBound(TRows& rows) {
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rows[a].size() < rows[b].size(); });
    std::int64_t bound = 0;
    std::vector<int> marked;
    for (const int r : order) {
      bool free = true;
      for (const int c : rows[r])
        if (Mark[c]) {
          free = false;
          break;
        }
      if (!free) continue;
      std::int64_t cheapest = std::numeric_limits<std::int64_t>::max();
      for (const int c : rows[r]) {
        cheapest = std::min(cheapest, Problem.cost[c]);
        Mark[c] = 1;
        marked.push_back(c);
      }
      bound += cheapest;
    }
    for (const int c : marked) Mark[c] = 0;
    Spent += static_cast<std::int64_t>(rows.size());
    return bound;
  }

  void Greedy(const TRows& rows, std::vector<int> chosen, std::int64_t cost) {
    TGreedy greedy(Problem, rows, Cancel);
    const std::size_t from = chosen.size();
    const std::int64_t taken = greedy.Run(chosen);
    Spent += greedy.Spent;
    if (taken < 0) return;
    cost += taken;
    // Early choices can be left redundant by later ones: drop them, last taken first kept.
    std::vector<int> times(Problem.rows, 0);
    for (const int c : chosen)
      for (const int r : Problem.columnRows[c]) ++times[r];
    for (std::size_t i = from; i < chosen.size();) {
      const int c = chosen[i];
      const auto& rowsOf = Problem.columnRows[c];
      if (std::all_of(rowsOf.begin(), rowsOf.end(), [&](int r) { return times[r] >= 2; })) {
        for (const int r : rowsOf) --times[r];
        cost -= Problem.cost[c];
        chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    if (cost < BestCost) {
      BestCost = cost;
      Best = std::move(chosen);
    }
  }

  void Search(TRows rows, std::vector<int>& chosen, std::int64_t cost) {
    const std::size_t mark = chosen.size();
    if (!Reduce(rows, chosen, cost) || cost >= BestCost) {
      chosen.resize(mark);
      return;
    }
    if (rows.empty()) {
      BestCost = cost;
      Best = chosen;
      chosen.resize(mark);
      return;
    }
    if (cost + LowerBound(rows) >= BestCost || OutOfWork()) {
      chosen.resize(mark);
      return;
    }
    // Branch on the shortest row: one of its columns is in any cover.
    std::size_t shortest = 0;
    for (std::size_t r = 1; r < rows.size(); ++r)
      if (rows[r].size() < rows[shortest].size()) shortest = r;
    std::vector<int> branch = rows[shortest];
    BuildColumns(rows);
    std::stable_sort(branch.begin(), branch.end(), [&](int a, int b) {
      const auto ra = ColumnRows[Local[a]].size(), rb = ColumnRows[Local[b]].size();
      return ra != rb ? ra > rb : Problem.cost[a] < Problem.cost[b];
    });
    for (std::size_t i = 0; i < branch.size(); ++i) {
      const int c = branch[i];
      TRows next;
      next.reserve(rows.size());
      bool feasible = true;
      for (const auto& row : rows) {
        if (std::binary_search(row.begin(), row.end(), c)) continue;
        std::vector<int> kept;
        kept.reserve(row.size());
        for (const int x : row)
          if (std::find(branch.begin(), branch.begin() + static_cast<std::ptrdiff_t>(i), x) ==
              branch.begin() + static_cast<std::ptrdiff_t>(i))
            kept.push_back(x);
        if (kept.empty()) {
          feasible = false;
          break;
        }
        next.push_back(std::move(kept));
      }
      if (!feasible) break;  // later branches exclude still more columns
      chosen.push_back(c);
      Search(std::move(next), chosen, cost + Problem.cost[c]);
      chosen.pop_back();
      if (Aborted) break;
    }
    chosen.resize(mark);
  }

  const TCoverProblem& Problem;
  const TCoverEffort Effort;
  const std::int64_t Work;
  const std::atomic<bool>* Cancel;
  std::int64_t Spent = 0;
  bool Aborted = false;
  std::vector<int> Local;  // global column -> local id, -1 when absent
  std::vector<char> Mark;
  std::vector<int> Columns;
  TRows ColumnRows;
  std::vector<int> Best;
  std::int64_t BestCost = std::numeric_limits<std::int64_t>::max();
};

}  // namespace

TCoverSolution SolveCover(const TCoverProblem& problem, const TCoverEffort& effort,
                          const std::atomic<bool>* cancel) {
  if (problem.rows == 0) return {{}, 0, true};
  return TSolver(problem, effort, cancel).Solve();
}

}  // namespace prombin::logic::detail

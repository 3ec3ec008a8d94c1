#include "logic/minimise_cover.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <queue>
#include <tuple>

namespace prombin::logic::detail {
namespace {

using TRows = std::vector<std::vector<int>>;  // each row's columns (global ids), ascending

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

class TSolver {
 public:
  TSolver(const TCoverProblem& problem, std::int64_t work, const std::atomic<bool>* cancel)
      : Problem(problem),
        Work(work),
        Cancel(cancel),
        Local(problem.columnRows.size(), -1),
        Mark(problem.columnRows.size(), 0) {}

  TCoverSolution Solve() {
    TRows rows(Problem.rows);
    for (int c = 0; c < static_cast<int>(Problem.columnRows.size()); ++c)
      for (const int r : Problem.columnRows[c]) rows[r].push_back(c);
    std::vector<int> chosen;
    std::int64_t cost = 0;
    if (!Reduce(rows, chosen, cost)) return {};
    Greedy(rows, chosen, cost);
    Search(std::move(rows), chosen, cost);
    if (Aborted && !Best.empty()) Polish();
    TCoverSolution solution;
    solution.columns = Best;
    solution.cost = BestCost;
    solution.optimal = !Aborted;
    return solution;
  }

 private:
  // Local search on a cover the search could not prove: swap a column for one
  // outside that covers the rows only it covered, when that leaves another
  // column redundant (two columns become one). Where no swap does, a few
  // sideways swaps (never undone) look for one further on.
  void Polish() {
    const int nrows = Problem.rows;
    TRows rowCols(nrows);
    for (int c = 0; c < static_cast<int>(Problem.columnRows.size()); ++c)
      for (const int r : Problem.columnRows[c]) rowCols[r].push_back(c);
    std::vector<int> cover = Best;
    std::int64_t cost = BestCost;
    std::vector<int> times(nrows, 0);
    std::vector<char> in(Problem.columnRows.size(), 0), tabu(Problem.columnRows.size(), 0);
    for (const int c : cover) {
      in[c] = 1;
      for (const int r : Problem.columnRows[c]) ++times[r];
    }
    auto place = [&](int c, int delta) {
      in[c] = delta > 0;
      for (const int r : Problem.columnRows[c]) times[r] += delta;
    };
    auto owner = [&](int r) {  // the column of the cover holding r
      for (const int c : rowCols[r])
        if (in[c]) return c;
      return -1;
    };
    std::vector<int> hits(Problem.columnRows.size(), 0), touched;
    std::int64_t spent = 0;  // its own bound: the search has used up Work
    std::size_t sideways = 0, next = 0;
    // Calls f(c, swap) for each column swap outside the cover that holds the rows
    // only c covers, with c taken out meanwhile, until f returns true.
    auto swaps = [&](int c, auto&& f) {
      std::vector<int> bare;
      for (const int r : Problem.columnRows[c])
        if (times[r] == 1) bare.push_back(r);
      if (bare.empty()) return false;
      place(c, -1);
      for (const int swap : rowCols[bare[0]]) {
        if (swap == c || in[swap] || tabu[swap]) continue;
        const auto& rows = Problem.columnRows[swap];
        spent += static_cast<std::int64_t>(rows.size());
        if (std::all_of(bare.begin(), bare.end(),
                        [&](int r) { return std::binary_search(rows.begin(), rows.end(), r); }) &&
            f(swap))
          return true;
      }
      place(c, +1);
      return false;
    };
    while (spent <= Work && !(Cancel && Cancel->load(std::memory_order_relaxed))) {
      bool better = false;
      for (std::size_t i = 0; i < cover.size() && !better; ++i) {
        const int c = cover[i];
        better = swaps(c, [&](int swap) {
          // A column whose lone rows swap holds as well falls away.
          for (const int r : Problem.columnRows[swap]) {
            if (times[r] != 1) continue;
            const int d = owner(r);
            if (hits[d]++ == 0) touched.push_back(d);
          }
          int gone = -1;
          for (const int d : touched) {
            int alone = 0;
            for (const int r : Problem.columnRows[d]) alone += times[r] == 1;
            if (alone == hits[d]) {
              gone = d;
              break;
            }
          }
          for (const int d : touched) hits[d] = 0;
          touched.clear();
          if (gone < 0) return false;
          place(gone, -1);
          place(swap, +1);
          std::erase_if(cover, [&](int x) { return x == c || x == gone; });
          cover.push_back(swap);
          cost += Problem.cost[swap] - Problem.cost[c] - Problem.cost[gone];
          return true;
        });
      }
      if (better) {
        if (cost < BestCost) {
          Best = cover;
          BestCost = cost;
        }
        continue;
      }
      // Sideways: the next column for the swap holding the most rows.
      if (sideways >= Best.size()) return;
      bool moved = false;
      for (std::size_t k = 0; k < cover.size() && !moved; ++k) {
        const std::size_t i = (next + k) % cover.size();
        const int c = cover[i];
        int pick = -1;
        swaps(c, [&](int swap) {
          if (pick < 0 || Problem.columnRows[swap].size() > Problem.columnRows[pick].size())
            pick = swap;
          return false;
        });
        if (pick < 0) continue;
        place(c, -1);
        place(pick, +1);
        tabu[c] = 1;
        cost += Problem.cost[pick] - Problem.cost[c];
        cover[i] = pick;
        next = i + 1;
        moved = true;
      }
      if (!moved) return;
      ++sideways;
    }
  }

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
    auto dropRows = [&](auto&& gone) {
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
    };
    for (;;) {
      // Columns alone in a row are in every cover.
      std::vector<int> essential;
      for (const auto& row : rows) {
        if (row.empty()) return false;
        if (row.size() == 1 && !Mark[row[0]]) {
          Mark[row[0]] = 1;
          essential.push_back(row[0]);
        }
      }
      if (!essential.empty()) {
        dropRows([&](std::size_t r) {
          for (const int c : rows[r])
            if (Mark[c]) return true;
          return false;
        });
        for (const int c : essential) {
          Mark[c] = 0;
          chosen.push_back(c);
          cost += Problem.cost[c];
        }
      }
      if (rows.empty()) return true;
      BuildColumns(rows);
      const int nrows = static_cast<int>(rows.size());
      // A row that holds all the columns of another is covered whenever that one is.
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
        dropRows([&](std::size_t r) { return rowGone[r] != 0; });
        BuildColumns(rows);
      }
      // A column whose rows another no dearer column also covers is never needed.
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
      if (dropped) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
          const std::size_t before = rows[r].size();
          std::erase_if(rows[r], [&](int c) { return colGone[Local[c]] != 0; });
          if (rows[r].size() != before) rowDirty[r] = 1;
        }
      }
      if (!removed && !dropped) return true;
    }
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

TCoverSolution SolveCover(const TCoverProblem& problem, std::int64_t work,
                          const std::atomic<bool>* cancel) {
  if (problem.rows == 0) return {{}, 0, true};
  return TSolver(problem, work, cancel).Solve();
}

}  // namespace prombin::logic::detail

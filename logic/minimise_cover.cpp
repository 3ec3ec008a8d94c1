#include "logic/minimise_cover.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace prombin::logic::detail {
namespace {

using TRows = std::vector<std::vector<int>>;  // each row's columns (global ids), ascending

class TSolver {
 public:
  TSolver(const TCoverProblem& problem, std::int64_t work, const std::atomic<bool>* cancel)
      : Problem(problem), Work(work), Cancel(cancel),
        Local(problem.columnRows.size(), -1), Mark(problem.columnRows.size(), 0),
        Dirty(problem.columnRows.size(), 0) {}

  TCoverSolution Solve() {
    TRows rows(Problem.rows);
    for (int c = 0; c < static_cast<int>(Problem.columnRows.size()); ++c)
      for (const int r : Problem.columnRows[c]) rows[r].push_back(c);
    std::vector<int> chosen;
    std::int64_t cost = 0;
    if (!Reduce(rows, chosen, cost)) return {};
    Greedy(rows, chosen, cost);
    Search(std::move(rows), chosen, cost);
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
  // False when a row can no longer be covered. Incremental: only the rows that
  // lost columns and the columns that lost rows (Dirty) can newly be dominated.
  bool Reduce(TRows& rows, std::vector<int>& chosen, std::int64_t& cost, bool incremental = false) {
    std::vector<char> rowDirty(rows.size(), incremental ? 0 : 1);
    auto dropRows = [&](auto&& gone) {
      std::size_t to = 0;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (gone(r)) {
          for (const int c : rows[r]) Dirty[c] = 1;
          continue;
        }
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
          if (std::includes(rows[other].begin(), rows[other].end(), rows[r].begin(), rows[r].end())) {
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
        if (incremental && !Dirty[Columns[l]]) continue;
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
      for (const int c : Columns) Dirty[c] = 0;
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
        if (Mark[c]) { free = false; break; }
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

  // The column covering most rows, then the cheapest.
  int Richest(const TRows& rows) {
    BuildColumns(rows);
    int best = -1;
    for (int l = 0; l < static_cast<int>(Columns.size()); ++l) {
      if (best < 0) { best = l; continue; }
      const auto mine = static_cast<std::int64_t>(ColumnRows[l].size());
      const auto theirs = static_cast<std::int64_t>(ColumnRows[best].size());
      // Rows per cost, compared without division.
      const std::int64_t lhs = mine * Problem.cost[Columns[best]];
      const std::int64_t rhs = theirs * Problem.cost[Columns[l]];
      if (lhs > rhs || (lhs == rhs && Columns[l] < Columns[best])) best = l;
    }
    return Columns[best];
  }

  void Greedy(TRows rows, std::vector<int> chosen, std::int64_t cost) {
    while (!rows.empty()) {
      const int c = Richest(rows);
      chosen.push_back(c);
      cost += Problem.cost[c];
      std::erase_if(rows, [&](const std::vector<int>& row) {
        if (!std::binary_search(row.begin(), row.end(), c)) return false;
        for (const int x : row) Dirty[x] = 1;
        return true;
      });
      // Reductions keep the greedy choice honest (essentials after dominance).
      if (!Reduce(rows, chosen, cost, true)) return;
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
        if (kept.empty()) { feasible = false; break; }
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
  std::vector<char> Dirty;  // columns that lost rows since their last check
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

#include "logic/minimise/local.h"

#include <algorithm>
#include <random>
#include <utility>

namespace prombin::logic::detail {
namespace {

bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

// Local search on a cover the search could not prove: swap a column for one
// outside that covers the rows only it covered, when that leaves another
// column redundant (two columns become one). Where no swap does, a few
// sideways swaps (never undone) look for one further on.
class TPolish {
 public:
  TPolish(const TCoverProblem& problem, std::int64_t work, const std::atomic<bool>* cancel,
          const std::vector<int>& cover, std::int64_t cost)
      : Problem(problem),
        Work(work),
        Cancel(cancel),
        RowCols(RowsOf(problem)),
        Cover(cover),
        Cost(cost),
        Times(problem.rows, 0),
        In(problem.columnRows.size(), 0),
        Tabu(problem.columnRows.size(), 0),
        Hits(problem.columnRows.size(), 0) {
    for (const int c : Cover) {
      In[c] = 1;
      for (const int r : problem.columnRows[c]) ++Times[r];
    }
  }

  // Replaces best by each cheaper cover found.
  void Run(std::vector<int>& best, std::int64_t& bestCost) {
    std::size_t sideways = 0;
    while (Spent <= Work && !Cancelled(Cancel)) {
      if (TwoIntoOne()) {
        if (Cost < bestCost) {
          best = Cover;
          bestCost = Cost;
        }
        continue;
      }
      if (sideways >= best.size() || !Sideways()) return;
      ++sideways;
    }
  }

 private:
  void Place(int c, int delta) {
    In[c] = delta > 0;
    for (const int r : Problem.columnRows[c]) Times[r] += delta;
  }

  // The column of the cover holding r.
  int Owner(int r) const {
    for (const int c : RowCols[r])
      if (In[c]) return c;
    return -1;
  }

  // Calls f(swap) for each column outside the cover that holds the rows only c
  // covers, with c taken out meanwhile, until f returns true (c then stays out).
  template <class F>
  bool Swaps(int c, F&& f) {
    std::vector<int> bare;
    for (const int r : Problem.columnRows[c])
      if (Times[r] == 1) bare.push_back(r);
    if (bare.empty()) return false;
    Place(c, -1);
    for (const int swap : RowCols[bare[0]]) {
      if (swap == c || In[swap] || Tabu[swap]) continue;
      const auto& rows = Problem.columnRows[swap];
      Spent += static_cast<std::int64_t>(rows.size());
      if (std::all_of(bare.begin(), bare.end(),
                      [&](int r) { return std::binary_search(rows.begin(), rows.end(), r); }) &&
          f(swap))
        return true;
    }
    Place(c, +1);
    return false;
  }

  // The first swap that makes a column of the cover redundant besides the one it replaces.
  bool TwoIntoOne() {
    for (std::size_t i = 0; i < Cover.size(); ++i) {
      const int c = Cover[i];
      const bool merged = Swaps(c, [&](int swap) {
        const int gone = FallsAway(swap);
        if (gone < 0) return false;
        Place(gone, -1);
        Place(swap, +1);
        std::erase_if(Cover, [&](int x) { return x == c || x == gone; });
        Cover.push_back(swap);
        Cost += Problem.cost[swap] - Problem.cost[c] - Problem.cost[gone];
        return true;
      });
      if (merged) return true;
    }
    return false;
  }

  // A column of the cover whose lone rows swap holds as well, or -1.
  int FallsAway(int swap) {
    for (const int r : Problem.columnRows[swap]) {
      if (Times[r] != 1) continue;
      const int d = Owner(r);
      if (Hits[d]++ == 0) Touched.push_back(d);
    }
    int gone = -1;
    for (const int d : Touched) {
      int alone = 0;
      for (const int r : Problem.columnRows[d]) alone += Times[r] == 1;
      if (alone == Hits[d]) {
        gone = d;
        break;
      }
    }
    for (const int d : Touched) Hits[d] = 0;
    Touched.clear();
    return gone;
  }

  // One sideways swap: from the column after the last one moved, the first with
  // a swap, for its swap holding the most rows. False when there is none.
  bool Sideways() {
    for (std::size_t k = 0; k < Cover.size(); ++k) {
      const std::size_t i = (Next + k) % Cover.size();
      const int c = Cover[i];
      int pick = -1;
      Swaps(c, [&](int swap) {
        if (pick < 0 || Problem.columnRows[swap].size() > Problem.columnRows[pick].size())
          pick = swap;
        return false;
      });
      if (pick < 0) continue;
      Place(c, -1);
      Place(pick, +1);
      Tabu[c] = 1;
      Cost += Problem.cost[pick] - Problem.cost[c];
      Cover[i] = pick;
      Next = i + 1;
      return true;
    }
    return false;
  }

  const TCoverProblem& Problem;
  const std::int64_t Work;
  const std::atomic<bool>* Cancel;
  TRows RowCols;
  std::vector<int> Cover;
  std::int64_t Cost;
  std::vector<int> Times;
  std::vector<char> In, Tabu;
  std::vector<int> Hits, Touched;
  std::int64_t Spent = 0;  // its own bound: the search has used up Work
  std::size_t Next = 0;
};

// Iterated greedy (after Jacobs and Brusco's local search for set covering).
class TIterate {
 public:
  TIterate(const TCoverProblem& problem, std::int64_t work, const std::atomic<bool>* cancel)
      : Problem(problem),
        Work(work),
        Cancel(cancel),
        RowCols(RowsOf(problem)),
        Times(problem.rows, 0),
        Hits(problem.columnRows.size(), 0) {}

  void Run(std::vector<int>& best, std::int64_t& bestCost) {
    std::vector<int> cover = best;
    std::mt19937 rng(1);  // its sequence is fixed by the standard: the same covers everywhere
    while (Spent <= Work && !Cancelled(Cancel)) {
      std::vector<int> next = cover;
      Drop(next, std::max<std::size_t>(2, next.size() / 3), rng);
      CoverAgain(next, rng);
      DropRedundant(next, rng);
      // No more columns is enough to move on: the search walks along covers
      // of one size whose literals differ.
      if (next.size() > cover.size()) continue;
      cover = std::move(next);
      std::int64_t cost = 0;
      for (const int c : cover) cost += Problem.cost[c];
      if (cost < bestCost) {
        best = cover;
        bestCost = cost;
      }
    }
  }

 private:
  static void Drop(std::vector<int>& cover, std::size_t count, std::mt19937& rng) {
    for (std::size_t k = 0; k < count && !cover.empty(); ++k) {
      const std::size_t i = rng() % cover.size();
      cover[i] = cover.back();
      cover.pop_back();
    }
  }

  // Columns added, each the one holding most bare rows (then the cheapest, then
  // any of those at random), until no row is bare.
  void CoverAgain(std::vector<int>& cover, std::mt19937& rng) {
    std::fill(Times.begin(), Times.end(), 0);
    for (const int c : cover) Place(c);
    std::vector<int> bare;
    for (int r = 0; r < Problem.rows; ++r)
      if (Times[r] == 0) bare.push_back(r);
    Spent += Problem.rows;
    std::vector<int> candidates;
    while (!bare.empty()) {
      for (const int r : bare)
        for (const int c : RowCols[r])
          if (Hits[c]++ == 0) candidates.push_back(c);
      int pick = candidates.front();
      unsigned ties = 1;
      for (const int c : candidates) {
        if (c == pick) continue;
        const auto key = [&](int x) { return std::pair(Hits[x], -Problem.cost[x]); };
        if (key(c) > key(pick)) {
          pick = c;
          ties = 1;
        } else if (key(c) == key(pick) && rng() % ++ties == 0) {
          pick = c;
        }
      }
      for (const int c : candidates) Hits[c] = 0;
      Spent += static_cast<std::int64_t>(candidates.size());
      candidates.clear();
      cover.push_back(pick);
      Place(pick);
      std::erase_if(bare, [&](int r) { return Times[r] > 0; });
    }
  }

  // Columns whose rows others hold too, taken out in random order.
  void DropRedundant(std::vector<int>& cover, std::mt19937& rng) {
    std::shuffle(cover.begin(), cover.end(), rng);
    std::erase_if(cover, [&](int c) {
      const auto& rows = Problem.columnRows[c];
      Spent += static_cast<std::int64_t>(rows.size());
      if (!std::all_of(rows.begin(), rows.end(), [&](int r) { return Times[r] >= 2; }))
        return false;
      for (const int r : rows) --Times[r];
      return true;
    });
  }

  void Place(int c) {
    for (const int r : Problem.columnRows[c]) ++Times[r];
    Spent += static_cast<std::int64_t>(Problem.columnRows[c].size());
  }

  const TCoverProblem& Problem;
  const std::int64_t Work;
  const std::atomic<bool>* Cancel;
  TRows RowCols;
  std::vector<int> Times;
  std::vector<int> Hits;
  std::int64_t Spent = 0;
};

}  // namespace

TRows RowsOf(const TCoverProblem& problem) {
  TRows rows(problem.rows);
  for (int c = 0; c < static_cast<int>(problem.columnRows.size()); ++c)
    for (const int r : problem.columnRows[c]) rows[r].push_back(c);
  return rows;
}

void Polish(const TCoverProblem& problem, std::int64_t work, const std::atomic<bool>* cancel,
            std::vector<int>& best, std::int64_t& bestCost) {
  if (work > 0) TPolish(problem, work, cancel, best, bestCost).Run(best, bestCost);
}

void Iterate(const TCoverProblem& problem, std::int64_t work, const std::atomic<bool>* cancel,
             std::vector<int>& best, std::int64_t& bestCost) {
  if (work > 0) TIterate(problem, work, cancel).Run(best, bestCost);
}

}  // namespace prombin::logic::detail

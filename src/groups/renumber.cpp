/*
 * Plain arithmetic on numbers that touches no file: the whole step list is built first, then cut
 * down to the steps that find a file.
 */
#include "groups/renumber.h"

#include <cstddef>

namespace groups {

std::vector<FileMove> RenumberPlan(int groups, const std::vector<int>& deleted) {
    std::vector<FileMove> plan;
    int n = groups;
    for (std::size_t t = 0; t < deleted.size(); ++t) {
        // The line that group now has, with t groups before it gone.
        const int d = deleted[t] - static_cast<int>(t);
        // With 4 groups and {1, 2} deleted the steps are 2→0, 3→2, 4→3, then again 2→0, 3→2.
        plan.push_back({d + 1, 0});
        for (int k = d + 1; k <= n - 1; ++k) plan.push_back({k + 1, k});
        --n;
    }
    return plan;
}

std::vector<FileMove> MovesOfExistingFiles(const std::vector<FileMove>& plan, std::set<int> existing) {
    std::vector<FileMove> moves;
    for (const FileMove& m : plan) {
        if (existing.erase(m.from) == 0) continue;
        moves.push_back(m);
        if (m.to != 0) existing.insert(m.to);
    }
    return moves;
}

int GroupShownAfter(int groups, const std::vector<int>& deleted) {
    const int left = groups - static_cast<int>(deleted.size());
    if (left <= 0) return -1;
    if (deleted.empty()) return 0;
    // 5 groups less {1, 3}: d is 2, where old position 4 now stands.
    const int d = deleted.back() - static_cast<int>(deleted.size() - 1);
    return d < left ? d : 0;
}

} // namespace groups

// The caps of the two back-end walks that find in files can run on. A note
// such as "only the first {n} files were searched" names the cap of the walk
// that actually ran: the candidate walk stops at 5,000 accepted files, the
// name search at 3,000 hits.
export const CANDIDATE_CAP = 5000;
export const NAME_SEARCH_CAP = 3000;

export function truncationCap(usedCandidateWalk) {
  return usedCandidateWalk ? CANDIDATE_CAP : NAME_SEARCH_CAP;
}

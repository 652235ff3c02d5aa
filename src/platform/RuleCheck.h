#pragma once

#include <QString>

// Rules the code relies on that no compiler checks: what a caller must not do meanwhile, or how a
// library beneath behaves where it keeps the detail to itself (Qt's private ids). A broken rule is
// logged to the error log; in a debug build, and wherever VESK_STRICT_RULES is set (the tests set
// it for themselves and the programs they start), it ends the program at once with the rule's
// words, so that a careless change or a Qt upgrade cannot break one unseen. Where the program goes
// on, the caller takes its safe way. Any thread.
namespace vesk::RuleCheck {

// Whether a broken rule ends the program.
bool strict();

// `rule`: what was relied on and what happened instead.
void broken(const QString &rule);

}  // namespace vesk::RuleCheck

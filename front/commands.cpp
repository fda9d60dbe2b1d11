#include "front/commands.h"

#include "platform/prompts.h"
#include "solver/solve.h"

namespace kov {
namespace {

// The finding on a clear screen: the solve's progress lines and their line
// end have scrolled whatever stood there (the menu, say) up a row.
bool Shown(Context& ctx, const SolveFinding& finding) {
  if (!finding.Solved()) {
    ctx.console.ClrScr();
    ShowMessage(ctx.console, kMessageRow, FindingText(finding));
  }
  return finding.Solved();
}

}  // namespace

bool FillAndFactor(Context& ctx) { return Shown(ctx, FillAndFactor(ctx.state, ctx.progress, ctx.workspace)); }

bool EnsureCurrents(Context& ctx) { return Shown(ctx, SolveProblem(ctx.state, ctx.progress, ctx.workspace)); }

}  // namespace kov

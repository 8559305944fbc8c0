.pragma library
// The colour of a tone of the kit, strong or soft.
function color(theme, tone, soft) {
    switch (tone) {
    case "accent": return soft ? theme.primarySoft : theme.primary
    case "success": return soft ? theme.successSoft : theme.success
    case "warning": return soft ? theme.warningSoft : theme.warning
    case "danger": return soft ? theme.dangerSoft : theme.danger
    default: return soft ? theme.surfaceMuted : theme.textSecondary
    }
}

# Sourced by the shell checks: program_environment COMMAND... runs COMMAND
# under the locale and time zone the checks expect, with none of the
# caller's LC_* or LANGUAGE left to choose another.
program_environment() {
    local name unset=()
    for name in $(compgen -e); do
        case "$name" in LC_* | LANGUAGE) unset+=(-u "$name") ;; esac
    done
    env "${unset[@]}" LANG=it_IT.UTF-8 TZ=Europe/Rome "$@"
}

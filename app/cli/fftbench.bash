# bash completion for fftbench: commands, their options, window names,
# spectrum types, the dynamic figures' methods and, for merge, files.

_fftbench_estimators="ratio dtft-peak quinn2 candan jacobsen parabolic lobe-fit"
_fftbench_windows="None Rectangle Triangle Cos2 Gauss Hamming Blackman Blackman-Harris
Blackman-Nuttall kaiser: chebyshev: tukey: gaussian: hft70 hft90d hft95"

_fftbench()
{
    local cur prev command i
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    command=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            export|measure|figures|accuracy|merge|dynamic) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    # Each command's own options, as its --help lists them.
    local tones="--tones --noise-model --quantize --rate"
    local recording="--input --channel --start --average --overlap --raw-codes"
    case $prev in
        --window)
            compopt -o nospace 2>/dev/null
            COMPREPLY=($(compgen -W "$_fftbench_windows" -- "$cur"))
            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} != *: ]] && compopt +o nospace 2>/dev/null
            return ;;
        --windows)
            # A comma-separated list: complete the name after the last comma.
            local head="" last=$cur
            if [[ $cur == *,* ]]; then head=${cur%,*},; last=${cur##*,}; fi
            compopt -o nospace 2>/dev/null
            COMPREPLY=($(compgen -P "$head" -W "$_fftbench_windows" -- "$last"))
            return ;;
        --estimator)
            COMPREPLY=($(compgen -W "$_fftbench_estimators" -- "$cur"))
            return ;;
        --method)
            COMPREPLY=($(compgen -W "fft sinefit" -- "$cur"))
            return ;;
        --estimators)
            local head="" last=$cur
            if [[ $cur == *,* ]]; then head=${cur%,*},; last=${cur##*,}; fi
            compopt -o nospace 2>/dev/null
            COMPREPLY=($(compgen -P "$head" -W "$_fftbench_estimators all" -- "$last"))
            return ;;
        --type)
            COMPREPLY=($(compgen -W "magnitude power phase cosine sine real imag" -- "$cur"))
            return ;;
        --chart)
            COMPREPLY=($(compgen -W "spectrum input" -- "$cur"))
            return ;;
        --format)
            case $command in
                measure|dynamic) COMPREPLY=($(compgen -W "table json csv" -- "$cur")) ;;
                accuracy|merge) COMPREPLY=($(compgen -W "csv json" -- "$cur")) ;;
                *) COMPREPLY=($(compgen -W "table csv json" -- "$cur")) ;;
            esac
            return ;;
        --csv|--png|--svg|--output|--input)
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --shard)
            COMPREPLY=($(compgen -W "auto" -- "$cur"))
            return ;;
        --noise-model)
            compopt -o nospace 2>/dev/null
            COMPREPLY=($(compgen -W "none uniform: gaussian:" -- "$cur"))
            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} != *: ]] && compopt +o nospace 2>/dev/null
            return ;;
        --tones|--quantize|--rate|--channel|--start|--overlap)
            return ;;
        --noise|--freq|--size|--scale|--draws|--seed|--noise-levels|--threads|--shards|--harmonics|--fundamental|--full-scale)
            return ;;
    esac

    case $command in
        "") COMPREPLY=($(compgen -W "export measure figures accuracy merge dynamic --help --version" -- "$cur")) ;;
        export) COMPREPLY=($(compgen -W "--window --noise --freq --type --log-y --chart --csv --png --svg --size --scale $tones $recording --help" -- "$cur")) ;;
        measure) COMPREPLY=($(compgen -W "--window --noise --freq --estimator --known-tones --size --format $tones $recording --help" -- "$cur")) ;;
        dynamic) COMPREPLY=($(compgen -W "--window --size --format --harmonics --fundamental --method --full-scale $tones $recording --help" -- "$cur")) ;;
        figures) COMPREPLY=($(compgen -W "--windows --size --format --help" -- "$cur")) ;;
        accuracy) COMPREPLY=($(compgen -W "--noise --freq --windows --estimators --draws --seed --noise-levels $tones --size --format --threads --shard --shards --output --help" -- "$cur")) ;;
        merge)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--format --partial --output --help" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi ;;
    esac
}
complete -F _fftbench fftbench

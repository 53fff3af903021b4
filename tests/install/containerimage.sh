#!/usr/bin/env bash
# The image the Kubernetes and Slurm examples run is the one the
# Containerfile's documented build command tags (no container engine runs
# here, so the image itself is not built): the command is given once in the
# Containerfile and word for word in the examples that need the image, its
# tag is the package's version, and every image the examples name is it.
# Usage: containerimage.sh SOURCE_DIR VERSION
set -euo pipefail
source=$1
version=$2
containerfile=$source/Containerfile

pattern='^#[[:space:]]+(podman build -t ([^ ]+) -f Containerfile \.)$'
commands=$(grep -E "$pattern" "$containerfile" || true)
[ "$(grep -c . <<<"$commands")" = 1 ] ||
  { echo "the Containerfile documents no single build command: \"$commands\""; exit 1; }
[[ $commands =~ $pattern ]]
command=${BASH_REMATCH[1]}
image=${BASH_REMATCH[2]}
[ "$image" = "fftbench:$version" ] ||
  { echo "the Containerfile's command tags $image, not the package's version fftbench:$version"; exit 1; }

for example in kubernetes/study.yaml kubernetes/merge.yaml slurm/submit.sh; do
  grep -qF -- "$command" "$source/examples/$example" ||
    { echo "examples/$example does not say how the image is built: $command"; exit 1; }
done
for manifest in "$source"/examples/kubernetes/*.yaml; do
  images=$(sed -n 's/^[[:space:]]*image:[[:space:]]*//p' "$manifest" | sort -u)
  [ "$images" = "$image" ] ||
    { echo "$(basename "$manifest") runs the image \"$images\", not $image"; exit 1; }
done
# Every fftbench image any example names, in a command or a comment.
named=$(grep -rhoE 'fftbench:[A-Za-z0-9][A-Za-z0-9._-]*' "$source/examples" | sort -u)
[ "$named" = "$image" ] || { echo "the examples name the images $(echo $named), not only $image"; exit 1; }
echo "the examples run $image, which the Containerfile builds"

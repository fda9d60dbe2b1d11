# Writes the NEC-2 deck of a row of grounded monopoles: array_deck FILE COUNT
# SEGMENTS, the monopoles 0.25 m high, 0.5 mm thick, 0.2317 m apart (a
# spacing binary fractions do not hold, so that few displacements repeat bit
# for bit), fed at the base of the first, with a pattern card of two cuts.
# COUNT x SEGMENTS pulses.
array_deck() {
  local file=$1 count=$2 segments=$3 i x
  {
    echo "CM a row of $count grounded monopoles of $segments segments"
    echo "CE"
    for i in $(seq 0 $((count - 1))); do
      x=$(awk "BEGIN { printf \"%.4f\", 0.2317 * $i }")
      echo "GW $((i + 1)) $segments $x 0 0 $x 0 0.25 0.0005"
    done
    echo "GE 1"
    echo "GN 1"
    echo "FR 0 1 0 0 299.7924574 0"
    echo "EX 0 1 1 0 1 0"
    echo "RP 0 19 2 1000 0 0 5 90"
    echo "EN"
  } >"$file"
}

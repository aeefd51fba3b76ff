# Rewrites the scale points of enumerated LV2 parameters from normalised positions
# (0, 0.5, 1) to the plain values they stand for (0, 1, 2). JUCE 7 writes them normalised
# while declaring the plain minimum and maximum, so a host picking "Metal" by label would
# send 1 and get "Chrome". Blocks that already hold plain values are left as they are.
#
# usage: awk -f plain-scale-points.awk dsp.ttl > fixed.ttl

function flush(    i, n, lo, hi, v, normalised, line)
{
    n = 0
    for (i = 1; i <= count; ++i)
        if (block[i] ~ /rdf:value/)
        {
            v = block[i]
            sub(/.*rdf:value[ \t]*/, "", v)
            sub(/[ \t]*;.*/, "", v)
            values[++n] = v + 0
            where[n] = i
        }

    normalised = enumerated && n > 1 && maximum - minimum != 1
    for (i = 1; i <= n && normalised; ++i)
    {
        v = (i - 1) / (n - 1)
        if (values[i] < v - 1e-6 || values[i] > v + 1e-6)
            normalised = 0
    }

    if (normalised)
        for (i = 1; i <= n; ++i)
        {
            line = block[where[i]]
            sub(/rdf:value[ \t]*[^ \t;]+/, "rdf:value " (minimum + values[i] * (maximum - minimum)), line)
            block[where[i]] = line
        }

    for (i = 1; i <= count; ++i)
        print block[i]

    count = 0
    enumerated = 0
    minimum = 0
    maximum = 1
}

BEGIN { count = 0; enumerated = 0; minimum = 0; maximum = 1 }

{
    block[++count] = $0

    if ($0 ~ /lv2:portProperty[ \t]+lv2:enumeration/)
        enumerated = 1

    if ($0 ~ /lv2:minimum/) { v = $0; sub(/.*lv2:minimum[ \t]*/, "", v); minimum = v + 0 }
    if ($0 ~ /lv2:maximum/) { v = $0; sub(/.*lv2:maximum[ \t]*/, "", v); maximum = v + 0 }

    # A statement ends with " ." at the end of a line.
    if ($0 ~ /[ \t]\.[ \t]*$/ || $0 ~ /^\]?[ \t]*\.[ \t]*$/)
        flush()
}

END { flush() }

// The fourteen layouts beside "clean", by the name a design's `layout` gives.
import { BANDED_LAYOUTS } from './layoutsBanded.js'
import { OPEN_LAYOUTS } from './layoutsOpen.js'

export const LAYOUTS = { ...BANDED_LAYOUTS, ...OPEN_LAYOUTS }

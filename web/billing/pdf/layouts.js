export const LAYOUTS = {}

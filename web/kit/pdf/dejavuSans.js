// Where the page serves DejaVu Sans (Debian's fonts-dejavu-core), copied into
// the page's assets by the build. Only fonts.js imports this, on first need.
import fontUrl from '@dejavu/DejaVuSans.ttf?url'
import boldUrl from '@dejavu/DejaVuSans-Bold.ttf?url'

export default fontUrl
export { boldUrl }

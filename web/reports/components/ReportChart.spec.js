// The shared chart reads the theme's palette again when the theme or the
// accent colour changes, and hands Chart.js options built on the base ones.
import { describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { mount } from '@vue/test-utils'
import ReportChart from './ReportChart.vue'

const drawn = []
vi.mock('vue-chartjs', () => ({
  Bar: defineComponent({
    props: { data: { type: Object, default: null }, options: { type: Object, default: null } },
    setup(props) {
      return () => {
        drawn.push({ data: props.data, options: props.options })
        return h('canvas')
      }
    },
  }),
}))

const flush = () => new Promise((r) => setTimeout(r, 0))

describe('ReportChart', () => {
  it('draws anew in the new accent colour after the accent changes', async () => {
    const root = document.documentElement
    root.style.setProperty('--color-accent', '#d97706')
    const wrapper = mount(ReportChart, {
      props: {
        label: 'Weekly hours',
        data: (colors) => ({ labels: ['Mon'], datasets: [{ label: 'Hours', data: [1], backgroundColor: colors.accent }] }),
        options: (colors, base) => ({ ...base, scales: { ...base.scales, y: { ...base.scales.y, beginAtZero: true } } }),
      },
    })
    expect(wrapper.get('[role="img"]').attributes('aria-label')).toBe('Weekly hours')
    expect(drawn.at(-1).data.datasets[0].backgroundColor).toBe('#d97706')
    expect(drawn.at(-1).options).toMatchObject({ responsive: true, scales: { y: { beginAtZero: true } } })

    root.style.setProperty('--color-accent', '#2563eb')
    root.setAttribute('data-accent', 'blue')
    await flush()
    await flush()
    expect(drawn.at(-1).data.datasets[0].backgroundColor).toBe('#2563eb')
    wrapper.unmount()
  })
})
